/* The editor canvas and its admin: geometry with the inset, scroll-bar
   arithmetic, bringing rectangles into view, events forwarded to the
   editor with this canvas's admin installed, caret blinking, drag
   scrolling, and the chain of admins that lets canvases share an editor. */
#include "editor/media_canvas.h"

#include "editor/canvas_timers.h"
#include "editor/editor_types.h"
#include "editor/media_buffer.h"
#include "editor/media_edit.h"
#include "toolkit/draw/canvas_dc.h"
#include "toolkit/draw/stock.h"
#include "toolkit/windows/event.h"
#include "gc.h"

namespace {

// The same margin is kept at the right and bottom: the 10 taken off the client size in GetView and
// GetDCAndOffset is twice this value, so a client width of 210 gives a view of 200. Change them
// together.
const float kInset = 5;         // editor drawn 5 units in from the left and top
const int kBlinkMs = 500;       // caret blink period
const int kAutoDragMs = 100;    // drag scrolling period
const long kCanvasStyle = 704;  // the toolkit style every editor canvas has

float max_of(float a, float b) { return a > b ? a : b; }
float min_of(float a, float b) { return a < b ? a : b; }

}  // namespace

// A negative range or position, or a page below 1, keeps the present value. The range is stored
// first because SetPos clamps the position to it.
void nyFakeScrollbar::SetValues(int r, int p, int pos) {
  if (r >= 0) range = r;
  if (p > 0) page = p;
  if (pos >= 0) position = pos;
  SetPos(position);
}

void nyFakeScrollbar::SetPos(int pos) { position = pos < 0 ? 0 : pos > range ? range : pos; }

/* ---------------------------------------------------------------- admin */

nyCanvasMediaAdmin::nyCanvasMediaAdmin(nyMediaCanvas *c)
    : canvas(c), prev(nullptr), next(nullptr), reset_pending(false), updating(false), resizing(false),
      cursor_timer(nullptr) {
  nySetType(this, nyTYPE_CANVAS_MEDIA_ADMIN);
  standard = 1;
}

nyCanvasMediaAdmin::~nyCanvasMediaAdmin() {
  if (cursor_timer) {
    // The timer points back at this admin. Clearing that pointer keeps a timer object that lives
    // on from reaching an admin that is gone.
    cursor_timer->Stop();
    cursor_timer->admin = nullptr;
  }
}

// The mark is 1 for a canvas alone with its editor and -1 when the editor is shared or focus
// display is forced. It is never 0, the value by which SetEditor recognises an admin that is not a
// canvas's.
void nyCanvasMediaAdmin::ComputeStandard() { standard = (prev || next || (canvas && canvas->forced_focus)) ? -1 : 1; }

nyDC *nyCanvasMediaAdmin::GetDC(float *x, float *y) {
  if (canvas && canvas->editor && canvas->editor->print_dc) {
    if (x) *x = 0;
    if (y) *y = 0;
    return canvas->editor->print_dc;
  }
  if (!canvas) return nullptr;
  return canvas->GetDCAndOffset(x, y);
}

void nyCanvasMediaAdmin::GetView(float *x, float *y, float *w, float *h, bool) {
  if (canvas && canvas->editor && canvas->editor->print_dc) {
    if (x) *x = 0;
    if (y) *y = 0;
    // While printing there is no window to clip to, so the view is a fixed large area from the
    // origin, matching the zero offset that GetDC gives for the print DC.
    if (w) *w = 10000;
    if (h) *h = 10000;
    return;
  }
  float vx = 0, vy = 0, vw = 0, vh = 0;
  if (canvas) canvas->GetView(&vx, &vy, &vw, &vh);
  if (x) *x = vx;
  if (y) *y = vy;
  if (w) *w = vw;
  if (h) *h = vh;
}

void nyCanvasMediaAdmin::GetMaxView(float *x, float *y, float *w, float *h, bool full) {
  if ((!prev && !next) || (canvas && canvas->editor && canvas->editor->print_dc)) {
    GetView(x, y, w, h, full);
    return;
  }
  // Goes to the end of the chain and then back along prev, so each admin is counted once wherever
  // the call began. The result is the box around all views: with one at 0 to 100 and another at
  // 150 to 200, it spans 0 to 200, gap included.
  nyCanvasMediaAdmin *a = this;
  while (a->next) a = a->next;
  float l = 0, t = 0, r = 0, b = 0;
  bool first = true;
  for (; a; a = a->prev) {
    float vx, vy, vw, vh;
    a->GetView(&vx, &vy, &vw, &vh, full);
    if (first) {
      l = vx, t = vy, r = vx + vw, b = vy + vh;
      first = false;
    } else {
      l = min_of(l, vx), t = min_of(t, vy), r = max_of(r, vx + vw), b = max_of(b, vy + vh);
    }
  }
  if (x) *x = l;
  if (y) *y = t;
  if (w) *w = r - l;
  if (h) *h = b - t;
}

bool nyCanvasMediaAdmin::ScrollTo(float x, float y, float w, float h, bool refresh, int bias) {
  if (!canvas) return false;
  // With a shared editor, the canvas that has the focus does the scrolling, looked for backwards
  // and then forwards. Its canvas is called directly, so the request is not passed on again. If
  // none has the focus, this canvas scrolls.
  if (!canvas->focus_on) {
    for (nyCanvasMediaAdmin *a = prev; a; a = a->prev)
      if (a->canvas && a->canvas->focus_on) return a->canvas->ScrollTo(x, y, w, h, refresh, bias);
    for (nyCanvasMediaAdmin *a = next; a; a = a->next)
      if (a->canvas && a->canvas->focus_on) return a->canvas->ScrollTo(x, y, w, h, refresh, bias);
  }
  return canvas->ScrollTo(x, y, w, h, refresh, bias);
}

void nyCanvasMediaAdmin::GrabCaret(int distance) {
  if (distance == 2 && canvas) canvas->SetFocus();
}

void nyCanvasMediaAdmin::Resized(bool redraw_now) {
  // Each admin passes the call to both neighbours, which would pass it straight back. The flag
  // stops that, so a call starting in the middle of a chain reaches each end once and returns.
  if (resizing || !canvas) return;
  resizing = true;
  // Changed scroll bars can move the whole view. If the redraw is not done now, the mark makes the
  // next NeedsUpdate repaint everything and not just its rectangle.
  if (canvas->ResetScrollbars(false)) reset_pending = true;
  if (redraw_now) {
    canvas->Repaint();
    reset_pending = false;
  }
  if (prev) prev->Resized(redraw_now);
  if (next) next->Resized(redraw_now);
  resizing = false;
}

void nyCanvasMediaAdmin::NeedsUpdate(float x, float y, float w, float h) {
  if (updating || !canvas) return;
  updating = true;
  if (reset_pending) {
    canvas->Repaint();
    reset_pending = false;
  } else {
    canvas->Redraw(x, y, w, h);
  }
  if (prev) prev->NeedsUpdate(x, y, w, h);
  if (next) next->NeedsUpdate(x, y, w, h);
  updating = false;
}

void nyCanvasMediaAdmin::UpdateCursor() {
  // A timer already set means an update is pending. It is also what ends the calls between
  // neighbours below, so it must be set before they are made.
  if (cursor_timer) return;
  cursor_timer = new nyCursorUpdateTimer(this);
  cursor_timer->Start(0, 1);
  if (prev) prev->UpdateCursor();
  if (next) next->UpdateCursor();
}

bool nyCanvasMediaAdmin::PopupMenu(void *menu, float x, float y) {
  if (!canvas || !canvas->editor) return false;
  // The canvas may answer with another menu than the one passed in, or with null to show none.
  void *m = canvas->PopupForEditor(canvas->editor, menu);
  if (!m) return false;
  float ox = 0, oy = 0;
  canvas->GetDCAndOffset(&ox, &oy);
  // Turns editor coordinates into window ones. With an offset of 95, a menu at 150 in the editor
  // opens at 55 in the window.
  return canvas->nyWindow::PopupMenu(static_cast<nyMenu *>(m), x - ox, y - oy);
}

nyWindowBase *nyCanvasMediaAdmin::GetWindow() { return canvas; }

/* --------------------------------------------------------------- canvas */

nyMediaCanvas::nyMediaCanvas(nyWindow *parent, int x, int y, int width, int height, const char *name, long style,
                             int per_page, nyMediaBuffer *e)
    : nyCanvas(parent, x, y, width, height,
               kCanvasStyle | (!(style & (nyMCANVAS_NO_VSCROLL | nyMCANVAS_HIDE_VSCROLL)) ? nyCANVAS_VSCROLL : 0) |
                   (!(style & (nyMCANVAS_NO_HSCROLL | nyMCANVAS_HIDE_HSCROLL)) ? nyCANVAS_HSCROLL : 0),
               name) {
  type_number = nyTYPE_MEDIA_CANVAS;
  editor = nullptr;
  blink_timer = nullptr;
  auto_drag_timer = nullptr;
  no_scroll_reset = false;
  hscroll_step = 0;
  scrolls_per_page = per_page > 0 ? per_page : 1;
  allow_hscroll = !(style & nyMCANVAS_NO_HSCROLL);
  allow_vscroll = !(style & nyMCANVAS_NO_VSCROLL);
  // A scroll bar that is hidden or ruled out is replaced by a fake one that keeps range, page and
  // position. Only the NO styles forbid scrolling; with a HIDE style the view still scrolls,
  // through the fake bar.
  fake_hscroll = style & (nyMCANVAS_NO_HSCROLL | nyMCANVAS_HIDE_HSCROLL);
  fake_vscroll = style & (nyMCANVAS_NO_VSCROLL | nyMCANVAS_HIDE_VSCROLL);
  auto fake = [](bool horizontal) {
    nyFakeScrollbar *f = static_cast<nyFakeScrollbar *>(GC_native_new(sizeof(nyFakeScrollbar)));
    *f = {horizontal, 0, 1, 0};
    return f;
  };
  hscrollbar = fake_hscroll ? fake(true) : nullptr;
  vscrollbar = fake_vscroll ? fake(false) : nullptr;
  last_hrange = fake_hscroll ? 0 : 1;
  last_vrange = fake_vscroll ? 0 : 1;
  last_hpage = last_vpage = 1;
  focus_on = forced_focus = lazy_refresh = need_refresh = false;
  custom_cursor = nullptr;
  custom_cursor_on = false;
  scroll_to_last = scroll_bottom_based = false;
  vscroll_offset = 0;
  last_width = last_height = -1;
  last_mouse_x = last_mouse_y = 0;
  admin = new nyCanvasMediaAdmin(this);
  if (!fake_vscroll) SetScrollRange(nyVERTICAL, 1);
  if (!fake_hscroll) SetScrollRange(nyHORIZONTAL, 1);
  // Comes last, since SetEditor uses the admin, the scroll bars and the remembered ranges set up
  // above.
  if (e) SetEditor(e, true);
}

nyMediaCanvas::~nyMediaCanvas() {
  if (auto_drag_timer) {
    auto_drag_timer->Stop();
    auto_drag_timer->canvas = nullptr;
  }
  if (blink_timer) {
    blink_timer->Stop();
    blink_timer->canvas = nullptr;
  }
  // An editor shown elsewhere too is only detached, which closes the gap in the chain and leaves
  // it to the other canvases.
  if (editor && (admin->prev || admin->next)) {
    SetEditor(nullptr, false);
  } else if (editor) {
    // The only view of its editor takes the editor with it.
    nyMediaBuffer *e = editor;
    // Cleared before the editor is taken apart, so that calls coming back to the canvas meanwhile
    // find no editor.
    editor = nullptr;
    e->SetAdmin(nullptr);
    delete e;
  }
  if (admin->cursor_timer) {
    admin->cursor_timer->Stop();
    admin->cursor_timer->admin = nullptr;
    admin->cursor_timer = nullptr;
  }
  // The admin is not deleted here and may still be referred to. Its methods test canvas for null
  // before using it.
  admin->canvas = nullptr;
}

template <typename F>
void nyMediaCanvas::AsOwner(F f) {
  // Runs f with this canvas's admin installed, so that what the editor draws or scrolls meanwhile
  // goes through this canvas, then puts the previous admin back. The editor must not be null on
  // entry. It is tested again afterwards because f may have detached it.
  nyMediaAdmin *old = editor->GetAdmin();
  if (old != admin) editor->SetAdmin(admin);
  f();
  if (old != admin && editor) editor->SetAdmin(old);
}

void *nyMediaCanvas::CallAsPrimaryOwner(void *(*f)(void *), void *data) {
  if (!editor) return f(data);
  void *r = nullptr;
  AsOwner([&] { r = f(data); });
  return r;
}

void nyMediaCanvas::SetEditor(nyMediaBuffer *e, bool redraw) {
  if (editor) {
    // The editor is handed to a neighbour while the links are still intact, or left without an
    // admin if there is none. The neighbours are then joined to each other, and only after that
    // are their marks computed, since these depend on the links.
    if (editor->GetAdmin() == admin) editor->SetAdmin(admin->prev ? admin->prev : admin->next);
    if (admin->prev) admin->prev->next = admin->next;
    if (admin->next) admin->next->prev = admin->prev;
    if (admin->prev) admin->prev->ComputeStandard();
    if (admin->next) admin->next->ComputeStandard();
    admin->prev = admin->next = nullptr;
    if (custom_cursor_on) SetCustomCursor(nullptr);
  }
  editor = e;
  if (e) {
    nyMediaAdmin *other = e->GetAdmin();
    // An admin of another kind cannot be chained, so the editor is refused and the canvas stays
    // empty.
    if (other && other->standard == 0) {
      editor = nullptr;
      return;
    }
    if (other) {
      // Canvas admins alone have a nonzero mark: this one joins the chain.
      nyCanvasMediaAdmin *o = static_cast<nyCanvasMediaAdmin *>(other);
      // Joins right behind the editor's present admin: o and X become o, this admin, X. The editor
      // keeps o as its admin, and AsOwner swaps this one in when needed.
      admin->next = o->next;
      admin->prev = o;
      if (o->next) o->next->prev = admin;
      o->next = admin;
      o->ComputeStandard();
      if (admin->next) admin->next->ComputeStandard();
      admin->UpdateCursor();
    } else {
      admin->prev = admin->next = nullptr;
      e->SetAdmin(admin);
      e->OwnCaret(focus_on);
    }
  }
  admin->ComputeStandard();
  ResetScrollbars(true);
  if (redraw) Repaint();
}

void nyMediaCanvas::GetScroll(int *h, int *v) {
  if (h) *h = fake_hscroll ? hscrollbar->position : GetScrollPos(nyHORIZONTAL);
  if (v) *v = fake_vscroll ? vscrollbar->position : GetScrollPos(nyVERTICAL);
}

nyDC *nyMediaCanvas::GetDCAndOffset(float *x, float *y) {
  int h = 0, v = 0;
  GetScroll(&h, &v);
  // At position 3 with a step of 20 the offset is 60 - 5 = 55. The inset is taken off so that the
  // editor's origin is drawn 5 units inside the window; GetView adds it back and gets 60.
  if (x) *x = h * hscroll_step - kInset;
  if (y) {
    if (editor && (v != 0 || scroll_bottom_based)) {
      // bottom-based: the scroll line of the position is the one just
      // below the view
      *y = editor->ScrollLineLocation(vscroll_offset + v) - kInset;
      // Moves up by the height of the view, since the line found lies below it. Text that fits
      // without scrolling has no range, so it is left at its place.
      if (scroll_bottom_based && (last_vrange != 0 || scroll_to_last)) {
        int cw = 0, ch = 0;
        GetClientSize(&cw, &ch);
        *y -= ch > 10 ? ch - 10 : 0;
      }
    } else {
      *y = -kInset;
    }
  }
  return dc;
}

void nyMediaCanvas::GetView(float *x, float *y, float *w, float *h) {
  float ox = 0, oy = 0;
  GetDCAndOffset(&ox, &oy);
  int cw = 0, ch = 0;
  GetClientSize(&cw, &ch);
  if (x) *x = ox + kInset;
  if (y) *y = oy + kInset;
  if (w) *w = cw > 10 ? cw - 10 : 0;
  if (h) *h = ch > 10 ? ch - 10 : 0;
}

void nyMediaCanvas::Redraw(float x, float y, float w, float h) {
  if (!editor || editor->print_dc) return;
  float vx, vy, vw, vh;
  GetView(&vx, &vy, &vw, &vh);
  // Cuts the rectangle down to the visible part: 50 to 150 against a view of 100 to 300 leaves 100
  // to 150. An empty result is not passed to the editor.
  float l = max_of(x, vx), t = max_of(y, vy), r = min_of(x + w, vx + vw), b = min_of(y + h, vy + vh);
  if (r - l != 0 && b - t != 0 && r > l && b > t) {
    int state = focus_on || forced_focus ? 2 : 1;
    AsOwner([&] { editor->Refresh(l, t, r - l, b - t, state); });
  }
}

void nyMediaCanvas::Repaint() {
  // A repaint already pending covers later requests. In lazy mode the first one only asks the
  // window for a refresh, and OnPaint does the drawing.
  if (need_refresh) return;
  if (lazy_refresh) {
    need_refresh = true;
    Refresh();
  } else {
    OnPaint();
  }
}

void nyMediaCanvas::OnPaint() {
  // Cleared before drawing, since Repaint ignores requests as long as it is set.
  need_refresh = false;
  if (!dc) return;
  if (editor) {
    if (editor->print_dc) return;
    float vx, vy, vw, vh;
    GetView(&vx, &vy, &vw, &vh);
    Redraw(vx, vy, vw, vh);
  } else {
    dc->Clear();
  }
}

void nyMediaCanvas::SetLazyRefresh(bool on) {
  lazy_refresh = on;
  if (!on && need_refresh) OnPaint();
}

bool nyMediaCanvas::ResetScrollbars(bool to_top) {
  // A negative value means that a call further up is setting the native bars. This nested call
  // only leaves -2 as a note, and the outer one then goes round its loop again with fresh
  // measurements.
  if (scrolls_per_page < 0) {
    scrolls_per_page = -2;
    return false;
  }
  bool result = false;
  for (;;) {
    int h = 0, v = 0;
    GetScroll(&h, &v);
    // OnSize compares against this size and does nothing if the window still has it.
    GetSize(&last_width, &last_height);
    int hrange = 0, vrange = 0, hpage = 1, vpage = 1;
    if (editor && (allow_hscroll || allow_vscroll)) {
      if (to_top) h = v = 0;
      float vx, vy, vw, vh, tw = 0, th = 0;
      GetView(&vx, &vy, &vw, &vh);
      editor->GetExtent(&tw, &th);
      int lines = editor->NumScrollLines();
      if (vh == 0 || (!scroll_to_last && th <= vh)) {
        vscroll_offset = 0;
      } else {
        if (scroll_bottom_based) {
          // position 0 puts the first scroll line that does not fit (or,
          // scrolling to the last, the second one) just below the view
          vrange = lines - 1;
          vscroll_offset = 1;
          if (!scroll_to_last) {
            int k = editor->FindScrollLine(vh + 1);
            vscroll_offset += k - 1;
            vrange -= k - 1;
          }
        } else {
          int d = static_cast<int>(th - (scroll_to_last ? 0 : vh));
          if (d) d--;
          vrange = editor->FindScrollLine(static_cast<float>(d)) + 1;
          if (vrange > lines - 1) vrange = lines - 1;
          vscroll_offset = 0;
        }
        if (vrange > 0) {
          // Roughly the lines that fit in the view, less one so that paging keeps some overlap: 25
          // lines, 500 high in a view of 200, give 9 - 1 = 8.
          vpage = static_cast<int>((lines - 1) * vh / th) - 1;
          if (vpage < 1) vpage = 1;
        } else {
          vrange = 0;
        }
      }
      if (tw >= vw && vw > 0) {
        int d = static_cast<int>(tw - vw);
        hscroll_step = static_cast<int>(vw / scrolls_per_page);
        // The step divides below and in ScrollTo, so a very narrow view must not make it zero.
        if (!hscroll_step) hscroll_step = 2;
        // Rounded up so that the right edge can be reached: a width of 1000 in a view of 300 with
        // a step of 30 gives 729 / 30 = 24 steps, or 720 for the 700 needed.
        hrange = (d + hscroll_step - 1) / hscroll_step;
        hpage = scrolls_per_page;
      }
      if (!allow_vscroll) vrange = 0, vpage = 1;
      if (!allow_hscroll) hrange = 0, hpage = 1;
    } else {
      h = v = 0;
      if (!editor && dc) dc->Clear();
    }
    if (h > hrange) h = hrange;
    if (v > vrange) v = vrange;
    int ch = 0, cv = 0;
    GetScroll(&ch, &cv);
    // Nothing left to change ends the loop. The result is still true if an earlier round set the
    // bars.
    if (hrange == last_hrange && vrange == last_vrange && hpage == last_hpage && vpage == last_vpage && h == ch &&
        v == cv)
      return result;
    if (hscrollbar) hscrollbar->SetValues(hrange, hpage, h);
    if (vscrollbar) vscrollbar->SetValues(vrange, vpage, v);
    bool saved_reset = no_scroll_reset;
    int saved_per_page = scrolls_per_page;
    // Setting native bars can send scroll and size events back here. This flag makes OnScroll and
    // OnSize ignore them, and the -1 below catches nested calls to this method.
    no_scroll_reset = true;
    scrolls_per_page = -1;
    if (!fake_hscroll) {
      SetScrollRange(nyHORIZONTAL, hrange);
      SetScrollPage(nyHORIZONTAL, hpage);
      SetScrollPos(nyHORIZONTAL, h);
    }
    if (!fake_vscroll) {
      SetScrollRange(nyVERTICAL, vrange);
      SetScrollPage(nyVERTICAL, vpage);
      SetScrollPos(nyVERTICAL, v);
    }
    // Must be read before scrolls_per_page is restored, which would wipe out the note left by a
    // nested call.
    bool nested = scrolls_per_page == -2;
    no_scroll_reset = saved_reset;
    scrolls_per_page = saved_per_page;
    last_hrange = hrange, last_vrange = vrange, last_hpage = hpage, last_vpage = vpage;
    result = true;
    if (!nested) return true;
  }
}

bool nyMediaCanvas::ScrollTo(float x, float y, float w, float h, bool refresh, int bias) {
  if (!editor || editor->print_dc || (!allow_hscroll && !allow_vscroll)) return false;
  float vx, vy, vw, vh;
  GetView(&vx, &vy, &vw, &vh);
  if (vw == 0 || vh == 0) return false;
  int hp = 0, vp = 0;
  GetScroll(&hp, &vp);
  int nh = hp, nv = vp;
  // With a bottom base the position names the line just below the view, so the height of the view
  // is added to each location looked up.
  float D = scroll_bottom_based ? vh : 0;
  if (allow_vscroll) {
    int top = editor->FindScrollLine(D + y) - vscroll_offset;
    int bottom = editor->FindScrollLine(D + y + h - vh) + 1 - vscroll_offset;
    if (h <= vh) {
      if (y < vy)
        nv = top;
      else if (y + h > vy + vh)
        nv = bottom;
    } else if (bias < 0) {
      // A rectangle taller than the view cannot be shown whole. A negative bias picks its top and
      // a positive one its bottom; with no bias the side that sticks out decides.
      nv = top;
    } else if (bias > 0) {
      nv = bottom;
    } else if (y < vy) {
      nv = top;
    } else if (vy + vh < y + h) {
      nv = bottom;
      // A high scroll line can make the extra line step beyond the rectangle. Going back one keeps
      // part of it in view.
      if (editor->ScrollLineLocation(vscroll_offset + nv) >= D + y + h && nv > 0) nv--;
    }
  }
  if (allow_hscroll) {
    if (!hscroll_step) {
      nh = 0;
    } else {
      // Going left to a rectangle that fits in the view's width from the
      // editor's left edge shows that edge, as a native edit control does
      // for a caret that comes back to a short line.
      int left = x + w <= vw ? 0 : static_cast<int>(x / hscroll_step),
          right = static_cast<int>((x + w - vw) / hscroll_step) + 1;
      if (w < vw || (w > vw && bias == 0)) {
        if (x < vx)
          nh = left;
        else if (x + w > vx + vw)
          nh = right;
      } else if (w > vw) {
        nh = bias < 0 ? left : right;
      }
    }
  }
  if (nh < 0) nh = 0;
  if (nv < 0) nv = 0;
  if (nh == hp && nv == vp) return false;
  // Fake bars are moved here, because ScrollToPositions sets only the native ones.
  if (hscrollbar) hscrollbar->SetPos(nh);
  if (vscrollbar) vscrollbar->SetPos(nv);
  ScrollToPositions(nh, nv, refresh);
  return true;
}

void nyMediaCanvas::ScrollToPositions(int h, int v, bool refresh) {
  bool saved = no_scroll_reset;
  // Keeps OnScroll from repainting in response to the position set here, so that refresh alone
  // decides whether to draw. A negative h or v leaves that direction as it is, and values beyond
  // the last range are cut to it.
  no_scroll_reset = true;
  if (!fake_hscroll && h >= 0 && last_hrange) SetScrollPos(nyHORIZONTAL, h < last_hrange ? h : last_hrange);
  if (!fake_vscroll && v >= 0 && last_vrange) SetScrollPos(nyVERTICAL, v < last_vrange ? v : last_vrange);
  no_scroll_reset = saved;
  if (refresh) Repaint();
}

void nyMediaCanvas::OnSize(int w, int h) {
  nyCanvas::OnSize(w, h);
  if (no_scroll_reset || (editor && editor->print_dc)) return;
  int sw = 0, sh = 0;
  GetSize(&sw, &sh);
  if (sw == last_width && sh == last_height) return;
  if (editor) editor->OnDisplaySize();
  ResetScrollbars(false);
  // The text's caret stays in view in the new size: positions scrolled to
  // while the window was not laid out yet would otherwise hide it.
  if (editor && editor->buffer_type == 1) {
    nyMediaEdit *text = static_cast<nyMediaEdit *>(editor);
    int start = 0, end = 0;
    text->GetPosition(&start, &end);
    text->ScrollToPosition(start, text->PositionAtEol(), end, 0);
  }
  Refresh();
}

void nyMediaCanvas::OnScroll(nyScrollEvent *) {
  if (!no_scroll_reset) Repaint();
}

void nyMediaCanvas::OnEvent(nyMouseEvent *event) {
  // Each new event ends the pending drag scroll. A timer is made again below only if the mouse is
  // still dragging outside the client area, so at most one is running for this canvas.
  if (auto_drag_timer) {
    auto_drag_timer->Stop();
    auto_drag_timer->canvas = nullptr;
    auto_drag_timer = nullptr;
  }
  last_mouse_x = event->x;
  last_mouse_y = event->y;
  // The focus is taken before the event is passed on, so the editor has been told about its caret
  // by the time it handles the click.
  if (!focus_on && event->ButtonDown(-1)) SetFocus();
  if (editor && !editor->print_dc) {
    AsOwner([&] {
      SetCustomCursor(editor->AdjustCursor(event));
      editor->OnEvent(event);
    });
  }
  int cw = 0, ch = 0;
  GetClientSize(&cw, &ch);
  if (event->Dragging() && (event->x < 0 || event->y < 0 || event->x > cw || event->y > ch)) {
    auto_drag_timer = new nyAutoDragTimer(this, event);
    auto_drag_timer->Start(kAutoDragMs, 1);
  }
}

void nyMediaCanvas::OnChar(nyKeyEvent *event) {
  if (editor && !editor->print_dc) AsOwner([&] { editor->OnChar(event); });
}

void nyMediaCanvas::OnSetFocus() { SetFocusState(true); }

void nyMediaCanvas::OnKillFocus() { SetFocusState(false); }

void nyMediaCanvas::SetFocusState(bool on) {
  if (on == focus_on) return;
  focus_on = on;
  // The editor is told after focus_on has changed, so any redraw it causes already uses the new
  // focus state.
  if (editor && !editor->print_dc) AsOwner([&] { editor->OwnCaret(on); });
  if (on) {
    if (!blink_timer) blink_timer = new nyBlinkTimer(this);
    blink_timer->Start(kBlinkMs, 1);
  }
}

bool nyMediaCanvas::BlinkCaretNow() {
  // Losing the focus does not stop the timer. The next blink ends here without starting it again,
  // and SetFocusState starts it once the focus returns.
  if (!focus_on) return false;
  if (editor) AsOwner([&] { editor->BlinkCaret(); });
  if (blink_timer) blink_timer->Start(kBlinkMs, 1);
  return true;
}

void nyMediaCanvas::ForceDisplayFocus(bool on) {
  // Real and forced focus look the same, so forcing it on a canvas that has the focus needs no
  // repaint. The mark is recomputed in either case.
  bool shown = focus_on || forced_focus;
  forced_focus = on;
  admin->ComputeStandard();
  if (shown != (focus_on || forced_focus)) Repaint();
}

void nyMediaCanvas::AllowScrollToLast(bool on) {
  scroll_to_last = on;
  ResetScrollbars(false);
  Repaint();
}

void nyMediaCanvas::ScrollWithBottomBase(bool on) {
  scroll_bottom_based = on;
  // The base changes what a position means, so the view can move even when the ranges stay the
  // same. That is why the repaint does not depend on the result.
  ResetScrollbars(false);
  Repaint();
}

void nyMediaCanvas::SetCustomCursor(nyCursor *cursor) {
  if (!cursor) {
    // The arrow is restored only if a custom cursor was showing, so repeated null cursors do not
    // set it again and again.
    if (custom_cursor_on) {
      nyCursor *arrow = nyStock.standard_cursor;
      if (arrow) SetCursor(arrow);
      custom_cursor_on = false;
    }
    return;
  }
  custom_cursor_on = true;
  custom_cursor = cursor;
  SetCursor(cursor);
}

void nyMediaCanvas::UpdateCursorNow() {
  if (!editor) return;
  // Asks the editor as if the mouse had moved to where it was last seen, so the cursor can follow
  // a change in the content under a mouse at rest.
  nyMouseEvent *e = new nyMouseEvent(nyEVENT_MOTION);
  e->x = last_mouse_x;
  e->y = last_mouse_y;
  e->time_stamp = 0;
  AsOwner([&] { SetCustomCursor(editor->AdjustCursor(e)); });
}
