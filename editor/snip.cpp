/* The snip base: ownership protocol, counts, flags and the default
   behaviour of every virtual operation; the snip-class base. */
#include "editor/snip.h"

#include "editor/editor_stream.h"

#include <cstring>
#include <initializer_list>

#include "editor/editor_types.h"
#include "editor/snip_admin.h"
#include "editor/style_list.h"
#include "gc.h"

// Gives a snip the behaviour it has until a subclass overrides it: no size, no drawing, and dots
// for text. The setters keep the ownership rules: SetAdmin and SetStyle turn away changes that an
// owned snip may not take, while SetCount, SetFlags and Split tell the admin, which may refuse a
// count. The link functions keep a chain's ends right and leave admin and flags to the owner. A
// new snip starts with a count of 1 and the basic style.
nySnip::nySnip() : nyObject(false) {
  nySetType(this, nyTYPE_SNIP);
  count = 1;
  style = nyTheStyleList()->BasicStyle();
}

nySnip::~nySnip() {
  prev = next = nullptr;
  line = nullptr;
}

void nyLinkSnipBefore(nySnip **first, nySnip **last, nySnip *snip, nySnip *next) {
  snip->next = next;
  // With no next the snip goes after *last; in an empty chain that is null too, so the snip
  // becomes both ends.
  snip->prev = next ? next->prev : *last;
  if (snip->prev)
    snip->prev->next = snip;
  else
    *first = snip;
  if (next)
    next->prev = snip;
  else
    *last = snip;
}

// The snip's own prev and next still point into the chain afterwards; SetAdmin(nullptr) clears
// them.
void nyUnlinkSnip(nySnip **first, nySnip **last, nySnip *snip) {
  if (snip->prev)
    snip->prev->next = snip->next;
  else
    *first = snip->next;
  if (snip->next)
    snip->next->prev = snip->prev;
  else
    *last = snip->prev;
}

void nySnip::SetAdmin(nySnipAdmin *a) {
  // An owned snip takes the admin it already has; another admin is refused, and null is accepted
  // only while SNIP_RELEASING is set.
  if (a != admin && (flags & SNIP_OWNED) && (a || !(flags & SNIP_RELEASING))) return;
  admin = a;
  SizeCacheInvalid();
  if (a) {
    flags |= SNIP_OWNED;
  } else {
    prev = next = nullptr;
    line = nullptr;
  }
}

void nySnip::OnEvent(nyDC *, float, float, float, float, nyMouseEvent *) {}
void nySnip::OnChar(nyDC *, float, float, float, float, nyKeyEvent *) {}
nyCursor *nySnip::AdjustCursor(nyDC *, float, float, float, float, nyMouseEvent *) { return nullptr; }
void nySnip::OwnCaret(bool) {}
void nySnip::BlinkCaret(nyDC *, float, float) {}
void nySnip::DoEditOperation(int, bool, long) {}
bool nySnip::CanDoEditOperation(int, bool) { return false; }
void nySnip::ReservedOperation(int, int) {}

bool nySnip::Match(nySnip *other) { return other && other->snipclass == snipclass && other->count == count; }

void nySnip::SizeCacheInvalid() {}

void nySnip::GetExtent(nyDC *, float, float, float *w, float *h, float *descent, float *space, float *lspace,
                       float *rspace) {
  for (float *p : {w, h, descent, space, lspace, rspace})
    if (p) *p = 0;
}

float nySnip::PartialOffset(nyDC *dc, float x, float y, int offset) {
  if (offset == 0) return 0;
  float w = 0;
  GetExtent(dc, x, y, &w, nullptr, nullptr, nullptr, nullptr, nullptr);
  return w;
}

void nySnip::Draw(nyDC *, float, float, float, float, float, float, float, float, int) {}

// The front part is a new snip and this one stays as the rest: a count of 5 split at 2 gives 2 in
// front and 3 here.
void nySnip::Split(int position, nySnip **first, nySnip **second) {
  nySnip *front = new nySnip();
  front->count = position;
  front->flags = 0;
  count -= position;
  *first = front;
  *second = this;
  if (!(flags & SNIP_SPLITTING) && admin) admin->Resized(this, true);
}

nySnip *nySnip::MergeWith(nySnip *) { return nullptr; }

static char *new_text(int n) {
  char *s = static_cast<char *>(GC_alloc_ptrfree(n + 1));
  s[n] = 0;
  return s;
}

char *nySnip::GetText(int offset, int num, bool, int *length) {
  if (offset < 0) offset = 0;
  if (num <= 0 || offset >= count) {
    if (length) *length = 0;
    return new_text(0);
  }
  // Count 10, offset 7 and num 5 give 3. Subtracting avoids the overflow that offset + num could
  // have.
  if (num > count - offset) num = count - offset;
  char *s = new_text(num);
  memset(s, '.', num);
  if (length) *length = num;
  return s;
}

/* What the answer lacks (none, or fewer characters than asked) is dots:
   nothing past the answer is read. */
void nySnip::GetTextInto(char *buffer, int offset, int num) {
  if (num <= 0) return;
  int got = 0;
  char *s = GetText(offset, num, false, &got);
  if (!s || got < 0) got = 0;
  if (got > num) got = num;
  memcpy(buffer, s, got);
  memset(buffer + got, '.', num - got);
}

nySnip *nySnip::Copy() {
  nySnip *s = new nySnip();
  CopySettingsTo(s);
  return s;
}

void nySnip::Write(nyEditorStreamOut *) {}
bool nySnip::Resize(float, float) { return false; }
long nySnip::GetNumScrollSteps() { return 1; }
long nySnip::FindScrollStep(float) { return 0; }
float nySnip::GetScrollStepOffset(long) { return 0.0f; }

void nySnip::SetCount(int n) {
  if (n < 1) n = 1;
  int old = count;
  // The new count is in place before the admin is asked, so Recounted sees it; a refusal puts the
  // old one back.
  count = n;
  if (admin && !admin->Recounted(this, true)) count = old;
}

void nySnip::SetFlags(int f) {
  // SNIP_NEWLINE follows SNIP_HARD_NEWLINE whatever the caller passed, and the owner bits keep
  // their present values: 0x0010 given to a snip with flags 0x2001 makes 0x2018.
  f &= ~SNIP_NEWLINE;
  if (f & SNIP_HARD_NEWLINE) f |= SNIP_NEWLINE;
  flags = (f & ~SNIP_OWNER_BITS) | (flags & SNIP_OWNER_BITS);
  if (admin) admin->Resized(this, true);
}

void nySnip::SetStyle(nyStyle *s) {
  if (!(flags & SNIP_OWNED)) style = s;
}

bool nySnip::ReleaseFromOwner() {
  if (!(flags & SNIP_OWNED)) return true;
  if (!admin) return false;
  if (!admin->ReleaseSnip(this)) return false;
  // The flag decides, not the admin's answer: a snip taken out of its editor can still be marked
  // as owned.
  return !(flags & SNIP_OWNED);
}

void nySnip::CopySettingsTo(nySnip *other) {
  other->count = count;
  // Without the owner bits the copy is free, so it can be given an admin of its own.
  other->flags = flags & ~SNIP_OWNER_BITS;
  other->snipclass = snipclass;
  other->style = style;
}

/* ---------------------------------------------------------- snip class */

nySnipClass::nySnipClass() : nyObject(true) {
  nySetType(this, nyTYPE_SNIP_CLASS);
  SetClassname("nybad");
}

bool nySnipClass::ReadHeader(nyEditorStreamIn *) { return true; }
int nySnipClass::ReadingVersion(nyEditorStreamIn *in) { return in ? in->ReadingVersion(this) : 0; }
bool nySnipClass::WriteHeader(nyEditorStreamOut *) { return true; }

void nySnipClass::SetClassname(const char *name) {
  size_t n = strlen(name);
  classname = static_cast<char *>(GC_alloc_ptrfree(n + 1));
  memcpy(classname, name, n + 1);
}
