/* window%, menu%, menu-bar% and menu-item%. window% has no constructor: it
   is the common base of the window classes and calls its native operations
   virtually. A menu keeps its Scheme callback in its peer. A menu item's
   id is a key in the table of live menu items, never an address: an id
   that no live item holds answers #f from id-to-menu-item. */
#include "bindings/classes.h"
#include "bindings/family.h"
#include "bindings/window_sites.h"
#include "toolkit/draw/cursor.h"
#include "toolkit/draw/int_map.h"
#include "toolkit/draw/stock.h"
#include "toolkit/windows/event.h"
#include "toolkit/windows/menu.h"
#include "toolkit/windows/window.h"

// Ties native windows, menus, menu bars and menu items to Scheme classes by tables. Each family
// struct names its Scheme class and lists rows of a method name, a Scheme signature and the native
// function that receives the converted arguments. Small adapters stand between where the types
// differ, such as long boxes against int pointers or double against float. Menus, menu bars and
// menu items also have a constructor that makes a peer object. Menu items share one table from id
// to live item, filled by their constructor, emptied by their destructor and read by
// id-to-menu-item.
BIND_SYMBOL_SET(direction, "direction symbol", false, {"both", 3}, {"vertical", 2}, {"horizontal", 1})
BIND_SYMBOL_SET(size_mode, "sizeMode symbol", false, {"auto", 3}, {"use-exsiting", 0}, {"use-minus-one", 4})

namespace {

using binding::Bool;
using binding::BoxOf;
using binding::Int;
using binding::Method;
using binding::Opt;
using binding::PlatformInt;
using binding::Real;
using binding::Str;
using binding::StrOrFalse;
using Direction = Opt<binding::Sym<direction_set>, 3>;

using binding::KeyEventRef;
using binding::MouseEventRef;
using FontRef = BIND_FAMILY_REF(font, nyFont);
using CursorOrFalse = binding::Obj<BIND_FAMILY_REF(cursor, nyCursor), true>;

/* A cursor that is not ok is replaced by the standard arrow. */
nyCursor *set_cursor(nyWindow *w, nyCursor *cursor) {
  // A null cursor, which is how #f arrives, skips the test and goes on to SetCursor as null, so it
  // is not turned into the arrow.
  if (cursor && !cursor->Ok()) cursor = nyStock.standard_cursor;
  return w->SetCursor(cursor);
}

/* A pair of int out-parameters through two boxes of exact integers. */
template <void (nyWindowBase::*Op)(int *, int *)>
void int_pair(nyWindow *w, long *a, long *b) {
  // The boxes hold long and the native operation wants int, so the values pass through locals.
  // They are copied in first because a coordinate conversion reads the point it is given; starting
  // from zero would lose the caller's numbers.
  int x = (int)*a, y = (int)*b;
  (w->*Op)(&x, &y);
  *a = x;
  *b = y;
}

// Reads a pair of values through the native operation and keeps one: Which 0 gives the first,
// anything else the second. If GetSize fills in 640 and 480, get-width answers 640 and get-height
// 480.
template <int Which, void (nyWindowBase::*Op)(int *, int *)>
long one_of_pair(nyWindow *w) {
  // Zero is the answer should the operation leave its out-parameters untouched.
  int a = 0, b = 0;
  (w->*Op)(&a, &b);
  return Which == 0 ? a : b;
}

// Measures in float, as the native call requires, then widens the results into the double boxes of
// the caller. Width and height are required boxes and are written without a test.
void text_extent(nyWindow *w, char *text, double *width, double *height, double *descent, double *space,
                 nyFont *font, int flag) {
  float fw = 0, fh = 0, fd = 0, fs = 0;
  w->GetTextExtent(text, &fw, &fh, &fd, &fs, font, flag);
  *width = fw;
  *height = fh;
  // Descent and space are optional in the Scheme signature, and null stands for a box that was not
  // given.
  if (descent) *descent = fd;
  if (space) *space = fs;
}

// Declared ahead so that the method table inside the struct can use Window as an argument and
// result type of its own class.
struct window_family;
using Window = binding::Obj<window_family>;
using RealBox = BoxOf<Real>;
using IntBox = BoxOf<Int>;
using RealBoxOrFalse = Opt<BoxOf<Real, true>, nullptr>;

// clang-format off
struct window_family : binding::Family<window_family, nyWindow> {
  static constexpr const char *name = "window%";
  static constexpr const char *super = "object%";
  // Equals the number of rows below, so it must change with them. The spellings "center" and
  // "centre" are two rows and count twice.
  static constexpr int method_count = 30;
  using methods = binding::Methods<
      Method<"on-drop-file", void(binding::Path), [](nyWindow *w, char *path) { w->OnDropFile(path); }>,
      Method<"pre-on-event", Bool(Window, binding::Obj<MouseEventRef>),
             [](nyWindow *w, nyWindow *t, nyMouseEvent *e) { return w->PreOnEvent(t, e); }>,
      Method<"pre-on-char", Bool(Window, binding::Obj<KeyEventRef>),
             [](nyWindow *w, nyWindow *t, nyKeyEvent *e) { return w->PreOnChar(t, e); }>,
      Method<"on-size", void(Int, Int), [](nyWindow *w, long width, long height) { w->OnSize((int)width, (int)height); }>,
      Method<"on-set-focus", void(), [](nyWindow *w) { w->OnSetFocus(); }>,
      Method<"on-kill-focus", void(), [](nyWindow *w) { w->OnKillFocus(); }>,
      Method<"get-y", Int(), one_of_pair<1, &nyWindowBase::GetPosition>>,
      Method<"get-x", Int(), one_of_pair<0, &nyWindowBase::GetPosition>>,
      Method<"get-width", Int(), one_of_pair<0, &nyWindowBase::GetSize>>,
      Method<"get-height", Int(), one_of_pair<1, &nyWindowBase::GetSize>>,
      Method<"center", void(Direction), [](nyWindow *w, long d) { w->Centre((int)d); }>,
      Method<"get-text-extent",
             void(Str, RealBox, RealBox, RealBoxOrFalse, RealBoxOrFalse, Opt<binding::Obj<FontRef, true>, nullptr>,
                  Opt<Bool, 0>),
             text_extent>,
      Method<"get-parent", Window(), [](nyWindow *w) { return static_cast<nyWindow *>(w->GetParent()); }>,
      Method<"refresh", void(), [](nyWindow *w) { w->Refresh(); }>,
      Method<"screen-to-client", void(IntBox, IntBox), int_pair<&nyWindowBase::ScreenToClient>>,
      Method<"client-to-screen", void(IntBox, IntBox), int_pair<&nyWindowBase::ClientToScreen>>,
      Method<"drag-accept-files", void(Bool), [](nyWindow *w, int on) { w->DragAcceptFiles(on); }>,
      Method<"enable", void(Bool), [](nyWindow *w, int on) { w->Enable(on); }>,
      Method<"get-position", void(IntBox, IntBox), int_pair<&nyWindowBase::GetPosition>>,
      Method<"get-client-size", void(IntBox, IntBox), int_pair<&nyWindowBase::GetClientSize>>,
      Method<"get-size", void(IntBox, IntBox), int_pair<&nyWindowBase::GetSize>>,
      Method<"fit", void(), [](nyWindow *w) { w->Fit(); }>,
      Method<"is-shown?", Bool(), [](nyWindow *w) { return w->IsShown(); }>,
      Method<"show", void(Bool), [](nyWindow *w, int on) { w->Show(on); }>,
      Method<"set-cursor", CursorOrFalse(CursorOrFalse), set_cursor>,
      Method<"move", void(Int, Int), [](nyWindow *w, long x, long y) { w->Move((int)x, (int)y); }>,
      Method<"set-size", void(Int, Int, Int, Int, Opt<binding::Sym<size_mode_set>, 3>),
             [](nyWindow *w, long x, long y, long width, long height, long mode) {
               // With the last argument left out, mode is 3, the value of the symbol "auto" in the
               // size_mode set.
               w->SetSize((int)x, (int)y, (int)width, (int)height, (int)mode);
             }>,
      Method<"set-focus", void(), [](nyWindow *w) { w->SetFocus(); }>,
      Method<"gets-focus?", Bool(), [](nyWindow *w) { return w->GetsFocus(); }>,
      Method<"centre", void(Direction), [](nyWindow *w, long d) { w->Centre((int)d); }>>;
};
// clang-format on

}  // namespace

/* A native window handed to Scheme through window% comes out as the class
   registered for its exact type number, else as a plain window%. */
BIND_FAMILY_FUNCTIONS(window, window_family)

namespace {

/* The menu's peer keeps the Scheme callback. */
class nyMenuPeer : public binding::Peer<nyMenu>, public binding::CallbackHolder {
 public:
  // The native menu gets the trampoline only when a procedure was given; otherwise its callback is
  // null. The trampoline finds the procedure again by casting the object it is called with to
  // CallbackHolder, so the peer must keep that base class.
  nyMenuPeer(const char *title, Scheme_Object *proc)
      : binding::Peer<nyMenu>(title, proc ? binding::callback_trampoline : nullptr), CallbackHolder(proc) {}
};

// Both arguments may be omitted or be #f in Scheme, and then arrive here as null.
nyMenu *new_menu(char *title, Scheme_Object *callback) { return new nyMenuPeer(title, callback); }

// Declared ahead because a menu's own "append" takes another menu as its submenu.
struct menu_family;
using Menu = binding::Obj<menu_family>;
using Id = PlatformInt;

// The native Append is overloaded on its third argument, a menu here and the help string in
// append_item. Two named functions let each case of the Scheme "append" pick its own overload.
void append_submenu(nyMenu *m, long id, char *label, nyMenu *submenu, char *help) { m->Append(id, label, submenu, help); }
void append_item(nyMenu *m, long id, char *label, char *help, int checkable) { m->Append(id, label, help, checkable); }

// clang-format off
struct menu_family : binding::Family<menu_family, nyMenu> {
  static constexpr const char *name = "menu%";
  static constexpr const char *super = "object%";
  // The two cases of "append" share one name and count as one method, which makes twelve.
  static constexpr int method_count = 12;
  using constructor = binding::Constructor<
      binding::Case<"", 0, Opt<StrOrFalse, nullptr>, Opt<binding::Callback, nullptr>>::make<new_menu>>;
  using methods = binding::Methods<
      Method<"select", void(), [](nyMenu *m) { m->Select(); }>,
      Method<"set-title", void(Str), [](nyMenu *m, char *t) { m->SetTitle(t); }>,
      Method<"set-label", void(Id, Str), [](nyMenu *m, long id, char *l) { m->SetLabel(id, l); }>,
      Method<"set-help-string", void(Id, StrOrFalse), [](nyMenu *m, long id, char *h) { m->SetHelpString(id, h); }>,
      Method<"number", Int(), [](nyMenu *m) { return (long)m->Number(); }>,
      Method<"enable", void(Id, Bool), [](nyMenu *m, long id, int on) { m->Enable(id, on); }>,
      Method<"check", void(Id, Bool), [](nyMenu *m, long id, int on) { m->Check(id, on); }>,
      Method<"checked?", Bool(Id), [](nyMenu *m, long id) { return m->IsChecked(id); }>,
      Method<"append-separator", void(), [](nyMenu *m) { m->AppendSeparator(); }>,
      Method<"delete-by-position", Bool(Int), [](nyMenu *m, long p) { return m->DeleteByPosition((int)p); }>,
      Method<"delete", Bool(Id), [](nyMenu *m, long id) { return m->Delete(id); }>,
      binding::Overloaded<"append",
                          binding::MethodCase<"submenu", 3, void(Id, Str, Menu, Opt<StrOrFalse, nullptr>), append_submenu>,
                          binding::MethodCase<"string item", 0, void(Id, Str, Opt<StrOrFalse, nullptr>, Opt<Bool, 0>),
                                              append_item>>>;
};
// clang-format on

nyMenuBar *new_menu_bar() { return new binding::Peer<nyMenuBar>(); }

// clang-format off
struct menu_bar_family : binding::Family<menu_bar_family, nyMenuBar> {
  static constexpr const char *name = "menu-bar%";
  static constexpr const char *super = "object%";
  static constexpr int method_count = 5;
  using constructor = binding::Constructor<binding::Case<"">::make<new_menu_bar>>;
  using methods = binding::Methods<
      Method<"set-label-top", void(Int, Str),
             [](nyMenuBar *b, long p, char *l) {
               // A negative position is ignored without an error, so the native bar never sees
               // one.
               if (p >= 0) b->SetLabelTop((int)p, l);
             }>,
      Method<"number", Int(), [](nyMenuBar *b) { return (long)b->Number(); }>,
      Method<"enable-top", void(Int, Bool),
             [](nyMenuBar *b, long p, int on) {
               // As in "set-label-top", a negative position does nothing.
               if (p >= 0) b->EnableTop((int)p, on);
             }>,
      Method<"delete", Bool(binding::Obj<menu_family, true>, Opt<Int, 0>),
             [](nyMenuBar *b, nyMenu *m, long p) { return b->Delete(m, (int)p); }>,
      Method<"append", void(Menu, Str), [](nyMenuBar *b, nyMenu *m, char *t) { b->Append(m, t); }>>;
};
// clang-format on

}  // namespace

BIND_FAMILY_FUNCTIONS(menu, menu_family)
BIND_FAMILY_FUNCTIONS(menu_bar, menu_bar_family)

/* ---------------------------------------------------------- menu items */

/* The live menu items by id. Ids run from 1 up to BIND_LONG_CLAMP (so
   every id is a fixnum) and start again at 1, skipping ids still held. */
class nyMenuItem : public nyObject {
 public:
  // Takes the next free id and enters the item in the table, so an item can be found by id as soon
  // as it exists.
  nyMenuItem();
  ~nyMenuItem() override;
  // Set once by the constructor and used again by the destructor as the key to remove. Changing it
  // in between would leave a stale entry behind.
  long id;
};

namespace {

nyIntMap *live_items;
// The id given out last. It starts at 0, so the first item gets 1.
long last_id;

// Makes the table on first use, so the code here reaches it through this function and not through
// live_items directly.
nyIntMap *items() {
  if (!live_items) {
    // The variable becomes a collector root before the map is allocated, so the map is reachable
    // from the moment it is stored.
    GC_add_root(live_items);
    live_items = new nyIntMap;
  }
  return live_items;
}

}  // namespace

nyMenuItem::nyMenuItem() {
  // Steps at least once, then goes on while the number is taken. With last_id 5 and ids 6 and 7
  // still held, the new item gets 8; from BIND_LONG_CLAMP the search goes on at 1.
  do last_id = last_id >= BIND_LONG_CLAMP ? 1 : last_id + 1;
  while (items()->Get((unsigned long)last_id));
  id = last_id;
  items()->Put((unsigned long)id, this);
}

// Frees the id. From then on id-to-menu-item answers #f for it, until the count has come round and
// a new item takes the number.
nyMenuItem::~nyMenuItem() { items()->Delete((unsigned long)id); }

namespace {

nyMenuItem *new_menu_item() { return new binding::Peer<nyMenuItem>(); }

// clang-format off
struct menu_item_family : binding::Family<menu_item_family, nyMenuItem> {
  static constexpr const char *name = "menu-item%";
  static constexpr const char *super = "object%";
  static constexpr bool calls_back = false;
  static constexpr bool weak_link = false;
  static constexpr int method_count = 1;
  using constructor = binding::Constructor<binding::Case<"">::make<new_menu_item>>;
  using methods = binding::Methods<Method<"id", Int(), [](nyMenuItem *i) { return i->id; }>>;
};
// clang-format on

Scheme_Object *id_to_menu_item(int, Scheme_Object **argv) {
  // Converts the Scheme argument; the string names the place for error messages.
  long id = bind_to_platform_long(argv[0], "id-to-menu-item in menu-item%");
  // Ids start at 1, so zero and negative numbers cannot be in the table. Testing here also keeps a
  // negative number from turning into a huge unsigned key.
  if (id <= 0) return scheme_false;
  nyMenuItem *item = (nyMenuItem *)items()->Get((unsigned long)id);
  // An item that is in the table but has no Scheme wrapper linked to it also answers #f, since
  // there is no Scheme object to return.
  return item && item->wrapper ? (Scheme_Object *)item->wrapper : scheme_false;
}

}  // namespace

BIND_FAMILY_FUNCTIONS(menu_item, menu_item_family)

void bind_menu_item_globals_setup(InstallTable *table) {
  // The primitive takes exactly one argument, which is why id_to_menu_item reads argv[0] without
  // looking at the count.
  install_global("id-to-menu-item",
                 scheme_make_primitive_with_arity(id_to_menu_item, "id-to-menu-item", 1, 1), table);
}
