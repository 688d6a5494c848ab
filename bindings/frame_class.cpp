/* frame%: the toolkit's top-level frame with its menu bar, status line and
   menu commands. Every native frame comes out as frame%, whoever made it.
   on-size, on-menu-command and on-menu-click are unguarded overrides; the
   others are guarded, and an escape from on-close keeps the frame open. */
#include "bindings/class_making.h"
#include "bindings/classes.h"
#include "bindings/family.h"
#include "bindings/window_sites.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/windows/frame.h"
#include "toolkit/windows/menu.h"

// Connects the native top-level frame to Scheme in both directions. Calls from Scheme go through
// the method rows to the native frame, while events raised by the toolkit arrive at the overrides
// of nyFramePeer, which look for a Scheme override and otherwise run the native behaviour. The
// constructor makes a nyFramePeer and not a bare nyFrame, since events of a bare frame would never
// reach Scheme. The family, the peer and new_frame refer to one another, so their order of
// declaration matters.
BIND_SYMBOL_SET(icon_kind, "iconKind symbol", false, {"both", 0}, {"small", 1}, {"large", 2})
BIND_SYMBOL_SET(frame_style, "frameStyle symbol list", true, {"no-caption", 4}, {"mdi-parent", 128},
                {"mdi-child", 256}, {"no-system-menu", 1024}, {"no-resize-border", 0x800000})

namespace {

using binding::Bool;
using binding::given_size;
using binding::Int;
using binding::Method;
using binding::Opt;
using binding::Override;
using binding::Site;
using binding::Str;
using MenuBarRef = BIND_FAMILY_REF(menu_bar, nyMenuBar);
using BitmapRef = BIND_FAMILY_REF(bitmap, nyBitmap);
using Position = Opt<Int, -1>;

struct frame_family;

// Declared early because the constructor row names it, but defined after nyFramePeer, whose
// complete type it needs and which in turn is built on frame_family.
nyFrame *new_frame(nyFrame *parent, char *title, long x, long y, long width, long height, long style, char *name);

// Opens the system menu by imitating Alt+Space. The messages go straight to the default window
// procedure, so the frame's own key handling does not see them.
void system_menu(nyFrame *f) {
  HWND hwnd = f->GetHWND();
  // Bit 29 of a system key message's lParam says that Alt is held down; without it the space would
  // not count as an Alt combination.
  const LPARAM alt = 1L << 29;
  DefWindowProcA(hwnd, WM_SYSKEYDOWN, VK_SPACE, alt);
  DefWindowProcA(hwnd, WM_SYSCHAR, ' ', alt);
}

/* The icon must be ok; a given mask ok and monochrome. */
void set_icon(const char *where, nyFrame *f, nyBitmap *icon, nyBitmap *mask, long kind) {
  // All checks come before SetIcon, so a rejected bitmap leaves the frame's present icon as it
  // was.
  if (!icon->Ok()) scheme_raise_arg_mismatch(where, "bad bitmap: ", bind_bitmap_wrap(icon));
  if (mask && !mask->Ok()) scheme_raise_arg_mismatch(where, "bad bitmap: ", bind_bitmap_wrap(mask));
  // The mask is optional, so each test first allows for null. Depth is asked only of a mask
  // already found to be ok.
  if (mask && mask->GetDepth() != 1)
    scheme_raise_arg_mismatch(where, "mask bitmap is not monochrome: ", bind_bitmap_wrap(mask));
  f->SetIcon(icon, mask, (int)kind);
}

// clang-format off
struct frame_family : binding::Family<frame_family, nyFrame> {
  static constexpr const char *name = "frame%";
  static constexpr const char *super = "window%";
  static constexpr long maker_type = nyTYPE_FRAME;
  // Counts more than the rows written out: 15 are listed by name, and the other 6 come from
  // BIND_WINDOW_SITE_ROWS.
  static constexpr int method_count = 21;
  static void before_construct(const char *where) { bind_require_current_eventspace(where); }
  using constructor = binding::Constructor<
      binding::Case<"", 0, binding::Obj<frame_family, true>, Str, Position, Position, Position, Position,
                    Opt<binding::Sym<frame_style_set>, 0>, Opt<Str, nullptr>>::make<new_frame>>;
  using methods = binding::Methods<
      BIND_WINDOW_SITE_ROWS(nyFrame),
      Site<"on-menu-click", void(), BIND_VIRTUAL(nyFrame, OnMenuClick)>,
      Site<"on-menu-command", void(binding::PlatformInt), BIND_VIRTUAL(nyFrame, OnMenuCommand)>,
      Site<"on-close", Bool(), [](nyFrame *f, bool nonvirtual) { return nonvirtual ? 1 : f->OnClose(); }>,
      Site<"on-activate", void(Bool), BIND_VIRTUAL(nyFrame, OnActivate)>,
      Method<"system-menu", void(), system_menu>,
      Method<"create-status-line", void(Opt<Int, 1>, Opt<Str, nullptr>),
             [](nyFrame *f, long count, char *name) {
               // A second call leaves the existing status line alone, whatever count or name it
               // gives.
               if (!f->StatusLineExists()) f->CreateStatusLine((int)count, name ? name : "status_line");
             }>,
      Method<"maximize", void(Bool), [](nyFrame *f, int on) { f->Maximize(on); }>,
      Method<"status-line-exists?", Bool(), [](nyFrame *f) { return f->StatusLineExists(); }>,
      Method<"iconized?", Bool(), [](nyFrame *f) { return f->IsIconized(); }>,
      Method<"set-status-text", void(Str),
             [](nyFrame *f, char *text) {
               // Without a status line the text is dropped silently; otherwise it goes into the
               // first field, number 0.
               if (f->StatusLineExists()) f->SetStatusText(text, 0);
             }>,
      Method<"set-menu-bar", void(binding::Obj<MenuBarRef>),
             [](nyFrame *f, nyMenuBar *bar) {
               // The first menu bar stays: once the frame has one, later calls have no effect and
               // raise nothing.
               if (!f->GetMenuBar()) f->SetMenuBar(bar);
             }>,
      binding::WithWhere<"set-icon",
                         void(binding::Obj<BitmapRef>, Opt<binding::Obj<BitmapRef, true>, nullptr>,
                              Opt<binding::Sym<icon_kind_set>, 0>),
                         set_icon>,
      Method<"iconize", void(Bool), [](nyFrame *f, int on) { f->Iconize(on); }>,
      Method<"set-title", void(Str), [](nyFrame *f, char *title) { f->SetTitle(title); }>,
      Method<"get-menu-bar", binding::Obj<MenuBarRef>(), [](nyFrame *f) { return f->GetMenuBar(); }>>;
};
// clang-format on

class nyFramePeer : public binding::WindowPeer<frame_family, nyFrame> {
 public:
  using binding::WindowPeer<frame_family, nyFrame>::WindowPeer;
  // The fallback names nyFrame::OnMenuCommand explicitly. A plain virtual call would come back to
  // this override and recurse.
  void OnMenuCommand(long id) override {
    Override<frame_family, "on-menu-command", void(Int)>::call(
        this, false, 0, [&] { nyFrame::OnMenuCommand(id); }, id);
  }
  int OnClose() override {
    // Without a Scheme override the answer is 1, which lets the close go ahead. The on-close row
    // gives the same 1 for a nonvirtual call, so a Scheme override that calls its super method
    // does not start the event again.
    return Override<frame_family, "on-close", Bool()>::call(this, true, 0, [&] { return 1; });
  }
  void OnActivate(int active) override {
    Override<frame_family, "on-activate", void(Bool)>::call(
        this, true, 0, [&] { nyFrame::OnActivate(active); }, active);
  }
  void OnMenuClick() override {
    Override<frame_family, "on-menu-click", void()>::call(this, false, 0, [&] { nyFrame::OnMenuClick(); });
  }
};

// Position and size default to -1 when left out, and the two sizes pass through given_size first.
// A missing name becomes "frame".
nyFrame *new_frame(nyFrame *parent, char *title, long x, long y, long width, long height, long style, char *name) {
  return new nyFramePeer(parent, title, (int)x, (int)y, (int)given_size(width), (int)given_size(height), style,
                         name ? name : "frame");
}

}  // namespace

BIND_FAMILY_FUNCTIONS(frame, frame_family)
