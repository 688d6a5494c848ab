/* The editor snip: ownership of the inner editor, forwarding with a
   drawing state, measuring and drawing the box, its stream record and
   class, and the makers of editor snips and editors. */
#include "editor/editor_snip.h"

#include <windows.h>

#include <cstring>
#include <initializer_list>

#include "editor/editor_snip_admin.h"
#include "editor/editor_stream.h"
#include "editor/editor_types.h"
#include "editor/media_buffer.h"
#include "editor/media_edit.h"
#include "editor/media_pasteboard.h"
#include "editor/snip_admin.h"
#include "editor/snip_class_list.h"
#include "editor/style_list.h"
#include "gc.h"
#include "toolkit/draw/dc.h"
#include "toolkit/runtime_services.h"

// Shows one editor as an item inside another. Events, drawing and measuring reach the inner editor
// while its admin holds a drawing context and origin, which a StateScope sets for the length of
// the call and then puts back. Changes to margins, limits and fit report a resize to the snip's
// own admin, while border and inset changes only ask for a redraw. Reading, writing, copying,
// measuring, drawing and flat text recurse through nested boxes, so they check the native stack
// before going a level deeper. New editors and snips come from replaceable makers, with native
// objects to fall back on.
nyMediaSnipClass *the_media_snip_class = nullptr;

static const char *const too_deep_message = "Editor boxes are nested too deeply to be read.";
static const char *const too_deep_message_write = "Editor boxes are nested too deeply to be written.";

// The address of a local marks the current stack position, and the allocation base is the low end
// of the region reserved for the stack. The stack grows downward, so the distance between them is
// the room left. When the query fails the largest value is answered, and the stack then never
// counts as low.
unsigned long nyStackRoom() {
  volatile char here = 0;
  MEMORY_BASIC_INFORMATION info;
  if (!VirtualQuery((const void *)&here, &info, sizeof info)) return ~0ul;
  return (unsigned long)((const char *)&here - (const char *)info.AllocationBase);
}

// Deep enough for what a level's reading, measuring or drawing needs below it.
static unsigned long stack_reserve = 256 * 1024;

// A reserve of 0 turns the depth checks off, as the room is never below it; a very large one
// forces the too-deep paths.
unsigned long nySetEditorSnipStackReserve(unsigned long bytes) {
  unsigned long old = stack_reserve;
  stack_reserve = bytes;
  return old;
}

static bool stack_low() { return nyStackRoom() < stack_reserve; }

static float max0(float v) { return v > 0 ? v : 0; }

// Guards the casts to nyMediaEdit below, so it may hold for text editors only; null gives false.
static bool is_text(nyMediaBuffer *e) { return e && e->buffer_type == 1; }

/* Saves the admin's drawing state, sets it for a forwarded call, and puts
   the saved one back when it goes out of scope. */
class StateScope {
 public:
  // The origin is the snip's corner moved in by the margins: a snip at x 100 with a left margin of
  // 5 gives 105.
  StateScope(nyMediaSnip *s, nyDC *dc, float x, float y) : admin(s->media_admin), saved(admin->GetState()) {
    admin->SetState({1, x + s->left_margin, y + s->top_margin, dc});
  }
  // Scopes nest: the admin's GetView may measure this snip at 0, 0 while an event is being
  // forwarded. Without the restore, the rest of that event would work from the wrong origin.
  ~StateScope() { admin->SetState(saved); }

 private:
  // Must stay declared before saved: members are initialised in this order, and saved is read
  // through admin.
  nyMediaSnipMediaAdmin *admin;
  nyMediaSnipMediaAdmin::DrawingState saved;
};

/* ------------------------------------------------------------ the snip */

nyMediaSnip::nyMediaSnip(nyMediaBuffer *e, bool with_border, int lm, int tm, int rm, int bm, int li, int ti, int ri,
                         int bi, float min_w, float max_w, float min_h, float max_h) {
  nySetType(this, nyTYPE_MEDIA_SNIP);
  flags |= SNIP_HANDLES_EVENTS;
  // A registered class comes first; with no list, or no such entry in it, the shared class object
  // is used.
  if (nySnipClassList *list = get_the_snip_class_list()) snipclass = list->Find("nymedia");
  if (!snipclass) snipclass = nyTheMediaSnipClass();
  box_flags = with_border ? nyBOX_BORDER : 0;
  left_margin = lm;
  top_margin = tm;
  right_margin = rm;
  bottom_margin = bm;
  left_inset = li;
  top_inset = ti;
  right_inset = ri;
  bottom_inset = bi;
  min_width = min_w;
  max_width = max_w;
  min_height = min_h;
  max_height = max_h;
  // An editor with an admin is on show elsewhere, so a new text editor takes its place. Null gets
  // one too, which is why Copy and Read must call SetEditor(nullptr) afterwards to get an empty
  // box.
  if (!e || e->GetAdmin()) e = create_text_editor();
  editor = e;
  // Not yet given to the inner editor; that happens in SetAdmin, once the snip has an admin of its
  // own.
  media_admin = new nyMediaSnipMediaAdmin(this);
  if (editor) {
    bool temporary = false;
    const char *name = editor->GetFilename(&temporary);
    // An editor without a lasting name borrows that of the outer editor in SetAdmin.
    if (!name || temporary) flags |= SNIP_USES_BUFFER_PATH;
    editor->OwnCaret(false);
  }
}

nyMediaSnip::~nyMediaSnip() {
  // The editor may outlive the snip, so it must let go of media_admin before that is deleted. An
  // admin set by someone else is left alone.
  if (editor && editor->GetAdmin() == media_admin) editor->SetAdmin(nullptr);
  delete media_admin;
  media_admin = nullptr;
}

void nyMediaSnip::SetAdmin(nySnipAdmin *a) {
  if (a != admin) {
    nySnip::SetAdmin(a);
    if (a != admin) return;  // refused: the snip is owned elsewhere
    if (editor) {
      if (!a) {
        if (editor->GetAdmin() == media_admin) editor->SetAdmin(nullptr);
      } else if (editor->GetAdmin() && editor->GetAdmin() != media_admin) {
        // The editor was put on show elsewhere while this snip had no admin; the box becomes empty
        // rather than take it away.
        editor = nullptr;
      } else {
        editor->SetAdmin(media_admin);
      }
    }
  }
  // Runs also when the admin is unchanged, so setting the same admin again picks up the outer
  // editor's current name. Borrowing leaves the flag set; it is cleared once the editor is gone or
  // has a lasting name of its own.
  if (admin && (flags & SNIP_USES_BUFFER_PATH)) {
    bool temporary = false;
    const char *own = editor ? editor->GetFilename(&temporary) : nullptr;
    if (!editor || (own && !temporary)) {
      flags &= ~SNIP_USES_BUFFER_PATH;
    } else if (nyMediaBuffer *outer = admin->GetEditor()) {
      if (const char *name = outer->GetFilename()) editor->SetFilename(name, true);
    }
  }
}

/* The editor that holds e's box, when e is the editor of a box that is in
   an editor. */
static nyMediaBuffer *outer_editor(nyMediaBuffer *e) {
  // The cast gives null for an editor with no admin or with another kind of admin, which ends the
  // walk at the outermost editor.
  auto *a = dynamic_cast<nyMediaSnipMediaAdmin *>(e->GetAdmin());
  nySnipAdmin *holder = a && a->snip ? a->snip->GetAdmin() : nullptr;
  return holder ? holder->GetEditor() : nullptr;
}

/* True when outer is e or holds e through editor boxes. */
static bool encloses(nyMediaBuffer *outer, nyMediaBuffer *e) {
  // Climbs outward from e, so the work grows with the nesting depth and not with the number of
  // snips in outer. A null e gives false.
  for (; e; e = outer_editor(e))
    if (e == outer) return true;
  return false;
}

// If B is shown in a box inside A, putting a box of A into B answers true: the walk starts at B
// and then reaches A. Snips that are not editor boxes, and empty boxes, answer false.
bool nyBoxWouldHoldItself(nySnip *snip, nyMediaBuffer *e) {
  auto *box = dynamic_cast<nyMediaSnip *>(snip);
  return box && box->GetEditor() && encloses(box->GetEditor(), e);
}

void nyMediaSnip::SetEditor(nyMediaBuffer *e) {
  if (e == editor) return;
  // An editor that holds this box cannot be shown inside it.
  if (e && admin && encloses(e, admin->GetEditor())) return;
  // The old editor is released first, so that it can be shown elsewhere from here on.
  if (admin && editor && editor->GetAdmin() == media_admin) editor->SetAdmin(nullptr);
  editor = e;
  if (e) {
    // An editor already on show somewhere is refused, and the box is left empty.
    if (e->GetAdmin()) {
      editor = nullptr;
      return;
    }
    // Without an admin of its own the snip only keeps the pointer; SetAdmin attaches the editor
    // later.
    if (admin) e->SetAdmin(media_admin);
  }
  if (admin) admin->Resized(this, true);
}

void nyMediaSnip::Notify() {
  if (admin) admin->Resized(this, true);
}

void nyMediaSnip::SetLimit(float &limit, float value) {
  limit = value;
  Notify();
}

// Meant for bits that change the measured size, hence the resize. The border bit goes through
// ShowBorder instead.
void nyMediaSnip::SetBoxFlag(int bit, bool on) {
  box_flags = on ? box_flags | bit : box_flags & ~bit;
  Notify();
}

void nyMediaSnip::SetMargin(int l, int t, int r, int b) {
  left_margin = l;
  top_margin = t;
  right_margin = r;
  bottom_margin = b;
  Notify();
}

void nyMediaSnip::GetMargin(int *l, int *t, int *r, int *b) const {
  if (l) *l = left_margin;
  if (t) *t = top_margin;
  if (r) *r = right_margin;
  if (b) *b = bottom_margin;
}

void nyMediaSnip::Redraw(bool whole) {
  nyDC *dc = admin ? admin->GetDC() : nullptr;
  if (!dc) return;
  float w = 0, h = 0;
  GetExtent(dc, 0, 0, &w, &h, nullptr, nullptr, nullptr, nullptr);
  if (whole)
    admin->NeedsUpdate(this, 0, 0, w + left_margin + right_margin, h + top_margin + bottom_margin);
  else
    admin->NeedsUpdate(this, left_inset, top_inset, w + right_margin - right_inset, h + bottom_margin - bottom_inset);
}

// The border does not enter into the extent, so a redraw is enough.
void nyMediaSnip::ShowBorder(bool show) {
  if (IsBorderVisible() == show) return;
  box_flags = show ? box_flags | nyBOX_BORDER : box_flags & ~nyBOX_BORDER;
  Redraw(false);
}

// Insets move the border line but not the extent, so unlike SetMargin this reports no resize. The
// redraw starts at the box's corner because the old line may lie outside the new insets.
void nyMediaSnip::SetInset(int l, int t, int r, int b) {
  left_inset = l;
  top_inset = t;
  right_inset = r;
  bottom_inset = b;
  Redraw(true);
}

void nyMediaSnip::GetInset(int *l, int *t, int *r, int *b) const {
  if (l) *l = left_inset;
  if (t) *t = top_inset;
  if (r) *r = right_inset;
  if (b) *b = bottom_inset;
}

/* ---------------------------------------------------------- forwarding */

void nyMediaSnip::OnEvent(nyDC *dc, float x, float y, float, float, nyMouseEvent *e) {
  if (!editor) return;
  // The inner editor gets only the event; context and origin have to be found through its admin,
  // so the state must hold until the call returns.
  StateScope scope(this, dc, x, y);
  editor->OnEvent(e);
}

void nyMediaSnip::OnChar(nyDC *dc, float x, float y, float, float, nyKeyEvent *e) {
  if (!editor) return;
  StateScope scope(this, dc, x, y);
  editor->OnChar(e);
}

nyCursor *nyMediaSnip::AdjustCursor(nyDC *dc, float x, float y, float, float, nyMouseEvent *e) {
  if (!editor) return nullptr;
  StateScope scope(this, dc, x, y);
  return editor->AdjustCursor(e);
}

void nyMediaSnip::BlinkCaret(nyDC *dc, float x, float y) {
  if (!editor) return;
  StateScope scope(this, dc, x, y);
  editor->BlinkCaret();
}

// This and the edit operations set no drawing state. Unless a call further out has set one, a
// request for a context goes to the snip's own admin.
void nyMediaSnip::OwnCaret(bool own) {
  if (editor) editor->OwnCaret(own);
}

void nyMediaSnip::DoEditOperation(int op, bool recursive, long time) {
  if (editor) editor->DoEditOperation(op, recursive, time);
}

bool nyMediaSnip::CanDoEditOperation(int op, bool recursive) {
  return editor && editor->CanDoEditOperation(op, recursive);
}

void nyMediaSnip::ReservedOperation(int, int) {}

// False even for the snip itself.
bool nyMediaSnip::Match(nySnip *) { return false; }

void nyMediaSnip::SizeCacheInvalid() {
  if (editor) editor->SizeCacheInvalid();
}

char *nyMediaSnip::GetText(int offset, int num, bool flat, int *length) {
  const char *text = "";
  int n = 0;
  char *flat_text = nullptr;
  // An offset past 0 or a num of 0 gives an empty string. Flat text is given whole, however small
  // num is, and is empty when there is no editor or too little stack.
  if (offset <= 0 && num != 0) {
    if (!flat) {
      text = ".";
      n = 1;
    } else if (editor && !stack_low()) {
      bool whole = true;
      flat_text = editor->GetFlattenedText(&n, &whole);
      // Text the editor lacks: this box has none to give either.
      if (!whole) {
        if (length) *length = 0;
        return nullptr;
      }
    }
  }
  if (flat_text) {
    if (length) *length = n;
    return flat_text;
  }
  // The block holds no pointers, so the collector need not scan it. The extra byte is for the
  // closing zero, which length does not count.
  char *s = static_cast<char *>(GC_alloc_ptrfree(n + 1));
  memcpy(s, text, n);
  s[n] = 0;
  if (length) *length = n;
  return s;
}

/* ----------------------------------------------------- measuring, drawing */

void nyMediaSnip::InnerSize(nyMediaBuffer *inner, float *w, float *h, float *full_h) {
  float W = 0, H = 0;
  if (inner) inner->GetExtent(&W, &H);
  // Taken before any fitting or limiting, because GetExtent measures the top line's descent from
  // the full height.
  if (full_h) *full_h = H;
  bool text = is_text(inner), tight = box_flags & nyBOX_TIGHT_TEXT_FIT;
  // An extent of 101 is shown as 100, or as 99 with the tight fit, and never below 0.
  if (text) W = max0(W - (tight ? 2 : 1));
  // The minimum is tested first and wins a conflict: width 30 with minimum 50 and maximum 40 gives
  // 50. A minimum of -1 never applies, but a maximum needs the test for being positive, or -1
  // would shrink every box.
  if (W < min_width)
    W = min_width;
  else if (max_width > 0 && W > max_width)
    W = max_width;
  // The tight fit takes one line spacing off the height; GetExtent takes the same off the descent
  // to keep the two in step.
  if (text && tight) H = max0(H - static_cast<nyMediaEdit *>(inner)->GetLineSpacing());
  if (H < min_height)
    H = min_height;
  else if (max_height > 0 && H > max_height)
    H = max_height;
  *w = W;
  *h = H;
}

void nyMediaSnip::GetExtent(nyDC *dc, float x, float y, float *w, float *h, float *descent, float *space, float *lspace,
                            float *rspace) {
  StateScope scope(this, dc, x, y);
  // Too deep a nesting is measured as an empty box.
  nyMediaBuffer *inner = stack_low() ? nullptr : editor;
  float W, H, full_h;
  InnerSize(inner, &W, &H, &full_h);
  float T = (box_flags & nyBOX_ALIGN_TOP_LINE) ? full_h : 0;
  float D = (inner ? inner->GetDescent() : 0) + bottom_margin;
  if (is_text(inner)) {
    nyMediaEdit *text = static_cast<nyMediaEdit *>(inner);
    // Everything below the base of the top line becomes descent: a full height of 60, a base at 12
    // and a bottom margin of 5 give 53.
    if (box_flags & nyBOX_ALIGN_TOP_LINE) D = T - text->GetTopLineBase() + bottom_margin;
    if (box_flags & nyBOX_TIGHT_TEXT_FIT) D = max0(D - text->GetLineSpacing());
  }
  float S = (inner ? inner->GetSpace() : 0) + top_margin;
  // Space and descent come from the unlimited editor and may reach past a limited box. With a
  // maximum of 20, margins of 5, S 5 and D 53, 30 is not more than 58, so both fall back to the
  // margins.
  if (max_height > 0 && top_margin + max_height + bottom_margin <= S + D) {
    S = top_margin;
    D = bottom_margin;
  }
  if (w) *w = W + left_margin + right_margin;
  if (h) *h = H + top_margin + bottom_margin;
  if (descent) *descent = D;
  if (space) *space = S;
  if (lspace) *lspace = left_margin;
  if (rspace) *rspace = right_margin;
}

void nyMediaSnip::Draw(nyDC *dc, float x, float y, float left, float top, float right, float bottom, float, float,
                       int caret) {
  StateScope scope(this, dc, x, y);
  // Too deep a nesting is drawn as an empty box.
  nyMediaBuffer *inner = stack_low() ? nullptr : editor;
  float W, H;
  InnerSize(inner, &W, &H, nullptr);
  float L = x + left_margin, T = y + top_margin, R = L + W, B = T + H;
  float cl = L > left ? L : left, ct = T > top ? T : top;
  float cr = R < right ? R : right, cb = B < bottom ? B : bottom;
  // The area is the overlap of the update area and the inner box, in the editor's coordinates:
  // with L at 105 and left at 120 it starts at 15. Refresh is handed no context, so the state set
  // above must still hold.
  if (inner) inner->Refresh(cl - L, ct - T, cr - cl, cb - ct, caret);
  if (!(box_flags & nyBOX_BORDER)) return;
  // The border comes after the editor's refresh and so lies over it. For x 0, W 100, margins of 5
  // and insets of 1 the lines stand at 1 and 108, one unit in from each edge of a box covering 0
  // to 109.
  float bl = x + left_inset, bt = y + top_inset;
  float br = bl + W + left_margin + right_margin - left_inset - right_inset - 1;
  float bb = bt + H + top_margin + bottom_margin - top_inset - bottom_inset - 1;
  // Line ends are cut to the update area. A line is drawn only if its fixed coordinate lies in
  // that area, with left and top included and right and bottom not.
  float vt = bt > top ? bt : top, vb = bb < bottom ? bb : bottom;
  float hl = bl > left ? bl : left, hr = br < right ? br : right;
  if (vt < vb) {
    if (left <= bl && bl < right) dc->DrawLine(bl, vt, bl, vb);
    if (left <= br && br < right) dc->DrawLine(br, vt, br, vb);
  }
  if (hl < hr) {
    if (top <= bt && bt < bottom) dc->DrawLine(hl, bt, hr, bt);
    if (top <= bb && bb < bottom) dc->DrawLine(hl, bb, hr, bb);
  }
}

// Takes the outer size and pins the inner one by making minimum and maximum equal: 110 by 60 with
// margins of 5 pins 100 by 50. A size no larger than the margins gives 0, which counts as no
// limit. The editor itself is told only the width.
bool nyMediaSnip::Resize(float w, float h) {
  float W = max0(w - left_margin - right_margin), H = max0(h - top_margin - bottom_margin);
  min_width = max_width = W;
  min_height = max_height = H;
  if (editor) {
    editor->SetMaxWidth(W);
    editor->SetMinWidth(W);
  }
  Notify();
  return true;
}

// An empty box is a single step, number 0, at offset 0.
long nyMediaSnip::GetNumScrollSteps() { return editor ? editor->NumScrollLines() : 1; }

// Steps are the inner editor's lines, so the top margin comes off here and GetScrollStepOffset
// adds it back: with a margin of 5, y 25 is looked up at 20.
long nyMediaSnip::FindScrollStep(float y) { return editor ? editor->FindScrollLine(y - top_margin) : 0; }

float nyMediaSnip::GetScrollStepOffset(long step) {
  return editor ? editor->ScrollLineLocation(static_cast<int>(step)) + top_margin : 0;
}

/* ------------------------------------------------------ copies, streams */

nySnip *nyMediaSnip::Copy() {
  // Too deep a nesting is copied as an empty box, with a report.
  bool deep = editor && stack_low();
  if (deep) report_error_message("Editor boxes are nested too deeply to be copied.");
  nyMediaBuffer *inner = editor && !deep ? editor->CopySelf() : nullptr;
  nyMediaSnip *s =
      create_editor_snip(inner, IsBorderVisible(), left_margin, top_margin, right_margin, bottom_margin, left_inset,
                         top_inset, right_inset, bottom_inset, min_width, max_width, min_height, max_height);
  if (!s) return nullptr;
  CopySettingsTo(s);
  // The maker takes the border but not these two bits, so they are carried over by hand.
  s->box_flags = (s->box_flags & ~(nyBOX_TIGHT_TEXT_FIT | nyBOX_ALIGN_TOP_LINE)) |
                 (box_flags & (nyBOX_TIGHT_TEXT_FIT | nyBOX_ALIGN_TOP_LINE));
  // The constructor fills a null editor with a new text editor; an empty box needs it taken out
  // again.
  if (!inner) s->SetEditor(nullptr);
  return s;
}

// The order and number of fields must match Read. Kind 0 stands for an empty box, after which no
// editor content follows.
void nyMediaSnip::Write(nyEditorStreamOut *out) {
  out->Put(static_cast<long>(editor ? editor->buffer_type : 0));
  out->Put(static_cast<long>(IsBorderVisible() ? 1 : 0));
  for (int v : {left_margin, top_margin, right_margin, bottom_margin, left_inset, top_inset, right_inset, bottom_inset})
    out->Put(static_cast<long>(v));
  for (float v : {min_width, max_width, min_height, max_height}) out->Put(static_cast<double>(v));
  out->Put(static_cast<long>(GetTightTextFit() ? 1 : 0));
  out->Put(static_cast<long>(GetAlignTopLine() ? 1 : 0));
  if (!editor || !out->IsOk()) return;
  if (stack_low()) {
    report_error_message(too_deep_message_write);
    // The record already names a kind of editor, so a reader would expect its content next; the
    // stream is failed rather than left incomplete.
    out->bad = true;
    return;
  }
  editor->WriteToFile(out);
}

nyMediaSnipClass::nyMediaSnipClass() {
  SetClassname("nymedia");
  // Read takes the tight fit from version 2 up and the alignment from 3 up. A further field in
  // Write needs a higher number here and its own check there.
  version = 3;
  required = 1;
}

nySnip *nyMediaSnipClass::Read(nyEditorStreamIn *in) {
  long kind = 0, border = 0, tight = 0, align = 0;
  long box[8] = {0};
  double limits[4] = {0};
  in->Get(&kind)->Get(&border);
  for (long &v : box) in->Get(&v);
  for (double &v : limits) in->Get(&v);
  int reading = in->ReadingVersion(this);
  if (reading > 1) in->Get(&tight);
  if (reading > 2) in->Get(&align);
  // Checked before anything is built from the values.
  if (!in->IsOk()) return nullptr;
  // Each level of nesting reads by recursion on the native stack.
  if (kind != 0 && stack_low()) {
    in->Fail(too_deep_message);
    return nullptr;
  }
  // Any kind other than 0 and 1 is read as a pasteboard.
  nyMediaBuffer *inner = kind == 0 ? nullptr : kind == 1 ? create_text_editor() : create_pasteboard_editor();
  if (kind != 0 && !inner) {
    in->Fail("This kind of editor box cannot be read here.");
    return nullptr;
  }
  int v[8];
  // Negative margins and insets count as 0. The limits pass unchanged, since a negative limit
  // means none.
  for (int i = 0; i < 8; i++) v[i] = box[i] < 0 ? 0 : static_cast<int>(box[i]);
  nyMediaSnip *s = create_editor_snip(inner, border != 0, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7],
                                      static_cast<float>(limits[0]), static_cast<float>(limits[1]),
                                      static_cast<float>(limits[2]), static_cast<float>(limits[3]));
  if (!s) return nullptr;
  if (tight) s->SetTightTextFit(true);
  if (align) s->SetAlignTopLine(true);
  if (inner) {
    // Must come before the content is read; clearing later would also drop styles that came with
    // it.
    if (nyStyleList *list = inner->GetStyleList()) list->Clear();
    // A failed read gives up the whole box rather than answer one half filled.
    if (!inner->ReadFromFile(in, false)) return nullptr;
  } else {
    s->SetEditor(nullptr);
  }
  return s;
}

nyMediaSnipClass *nyTheMediaSnipClass() {
  if (!the_media_snip_class) {
    // Registered before the object is made, so the collector does not miss the only lasting
    // pointer to it.
    GC_add_root(the_media_snip_class);
    the_media_snip_class = new nyMediaSnipClass();
  }
  return the_media_snip_class;
}

/* -------------------------------------------------------------- makers */

static nyEditorSnipMaker snip_maker = nullptr;
static nyEditorMaker text_maker = nullptr, pasteboard_maker = nullptr;

// Null goes back to the native objects, as each maker is tested before use.
void nySetEditorSnipMaker(nyEditorSnipMaker maker) { snip_maker = maker; }
void nySetTextEditorMaker(nyEditorMaker maker) { text_maker = maker; }
void nySetPasteboardMaker(nyEditorMaker maker) { pasteboard_maker = maker; }

nyMediaSnip *create_editor_snip(nyMediaBuffer *editor, bool with_border, int lm, int tm, int rm, int bm, int li, int ti,
                                int ri, int bi, float min_w, float max_w, float min_h, float max_h) {
  if (snip_maker)
    if (nyMediaSnip *made = snip_maker(editor, with_border, lm, tm, rm, bm, li, ti, ri, bi, min_w, max_w, min_h, max_h))
      return made;
  return new nyMediaSnip(editor, with_border, lm, tm, rm, bm, li, ti, ri, bi, min_w, max_w, min_h, max_h);
}

nyMediaBuffer *create_text_editor() {
  if (text_maker)
    if (nyMediaBuffer *made = text_maker()) return made;
  return new nyMediaEdit(1.0f, nullptr, 0);
}

nyMediaBuffer *create_pasteboard_editor() {
  if (pasteboard_maker)
    if (nyMediaBuffer *made = pasteboard_maker()) return made;
  return new nyMediaPasteboard();
}
