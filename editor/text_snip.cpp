/* Text and tab snips: storing, measuring, drawing, splitting and merging
   text; the two standard snip classes. */
#include "editor/text_snip.h"

#include <cstring>

#include "editor/editor_types.h"
#include "editor/media_edit.h"
#include "editor/snip_admin.h"
#include "editor/snip_class_list.h"
#include "editor/style.h"
#include "gc.h"
#include "toolkit/draw/dc.h"

// Both pointers stay null until nyInitStandardSnipClasses runs. The sized nyTextSnip constructor
// calls it, and every other snip constructor here goes through that one, so a snip can take its
// class from them.
nyTextSnipClass *the_text_snip_class = nullptr;
nyTabSnipClass *the_tab_snip_class = nullptr;

void nyInitStandardSnipClasses()
{
  // The first pointer stands for all three, so they must be made together.
  if (the_text_snip_class) return;
  // The variables become collector roots before any object is made, so a collection during a later
  // allocation still finds the earlier objects.
  GC_add_root(the_text_snip_class);
  GC_add_root(the_tab_snip_class);
  GC_add_root(the_location_data_class);
  the_text_snip_class = new nyTextSnipClass();
  the_tab_snip_class = new nyTabSnipClass();
  the_location_data_class = new nyLocationBufferDataClass();
}

// The extra byte leaves room for a terminator, which callers that need one write themselves.
static char *text_buffer(int capacity) { return static_cast<char *>(GC_alloc_ptrfree(capacity + 1)); }

// Changes neither count nor the old bytes, so a caller that wants the text kept must take Text()
// beforehand and copy it back. Even a tiny cap gives the full inline capacity.
void nyTextSnip::fresh_buffer(int cap)
{
  if (cap <= INLINE_TEXT) {
    buffer = inline_text;
    capacity = INLINE_TEXT;
  } else {
    buffer = text_buffer(cap);
    capacity = cap;
  }
  text_offset = 0;
}

// The size only reserves room; the snip starts empty. A size of 40 uses the inline buffer, 100
// reserves 200, 6000 reserves 10000 and 12000 exactly 12000.
nyTextSnip::nyTextSnip(int size)
{
  nyInitStandardSnipClasses();
  nySetType(this, nyTYPE_TEXT_SNIP);
  // Never less than asked: Split copies size bytes in.
  if (size <= INLINE_TEXT)
    fresh_buffer(size);
  else if (size > 5000)
    fresh_buffer(size > 10000 ? size : 10000);
  else
    fresh_buffer(2 * size);
  count = 0;
  width = -1;
  flags = SNIP_IS_TEXT | SNIP_CAN_APPEND;
  snipclass = the_text_snip_class;
}

nyTextSnip::nyTextSnip(const char *text, int length) : nyTextSnip(length + 2)
{
  Insert(text, length, 0);
}

void nyTextSnip::SizeCacheInvalid() { width = -1; }

// The unsigned parameter matters: where char is signed, byte 160 would otherwise arrive as a
// negative number and never match.
static bool special(unsigned char c) { return c == 0 || c == 160; }

/* A NUL-terminated copy of n characters, on the stack when small. */
struct TextCopy {
  char small[256];
  char *text;
  TextCopy(const char *from, int n)
  {
    // The terminator needs a place too, so 255 characters still fit in the array and 256 do not.
    // When small is used, text points into this very object, so a TextCopy must not be copied.
    text = n < (int)sizeof small ? small : static_cast<char *>(GC_alloc_ptrfree(n + 1));
    memcpy(text, from, n);
    text[n] = 0;
  }
};

static float extent_of(nyDC *dc, const char *s, int n, nyFont *font)
{
  if (n <= 0) return 0;
  TextCopy c(s, n);
  float w = 0, h = 0, d = 0, e = 0;
  dc->GetTextExtent(c.text, &w, &h, &d, &e, font, false, 0);
  return w;
}

// Without special characters the text is measured in one call. Otherwise each run between them is
// measured separately: "ab", NUL, "cd" gives the width of "ab", one space and the width of "cd".
// Callers keep n within count.
float nyTextSnip::MeasureText(nyDC *dc, int n)
{
  const char *t = Text();
  nyFont *font = style->GetFont();
  bool any = false;
  for (int i = 0; i < n && !any; i++) any = special(t[i]);
  if (!any) return extent_of(dc, t, n, font);
  dc->SetFont(font);
  float space = extent_of(dc, " ", 1, font);
  float w = 0;
  int run = 0;
  // The loop goes one past the end to flush the last run; testing i == n first keeps t[n] from
  // being read.
  for (int i = 0; i <= n; i++)
    if (i == n || special(t[i])) {
      if (i > run) w += extent_of(dc, t + run, i - run, font);
      if (i < n) w += space;
      run = i + 1;
    }
  return w;
}

void nyTextSnip::GetExtent(nyDC *dc, float, float, float *w, float *h, float *descent, float *space,
                           float *lspace, float *rspace)
{
  // Measured only when the cache is empty. Invisible, empty and newline snips get width 0, while a
  // lone tab gets the style's text width, which nyTabSnip::GetExtent then uses as its unit.
  if (width < 0) {
    char c = count == 1 ? Text()[0] : 0;
    if ((flags & SNIP_INVISIBLE) || count == 0 || (count == 1 && (c == '\n' || c == '\t')))
      width = (count == 1 && c == '\t') ? style->GetTextWidth(dc) : 0;
    else
      width = MeasureText(dc, count);
  }
  if (w) *w = width;
  if (h) *h = style->GetTextHeight(dc);
  if (descent) *descent = style->GetTextDescent(dc);
  if (space) *space = style->GetTextSpace(dc);
  if (lspace) *lspace = 0;
  if (rspace) *rspace = 0;
}

float nyTextSnip::PartialOffset(nyDC *dc, float, float, int offset)
{
  return MeasureText(dc, offset < count ? offset : count);
}

void nyTextSnip::Draw(nyDC *dc, float x, float y, float, float, float, float, float, float, int)
{
  if (flags & SNIP_INVISIBLE) return;
  const char *t = Text();
  bool any = false;
  for (int i = 0; i < count && !any; i++) any = special(t[i]);
  if (!any) {
    TextCopy c(t, count);
    dc->DrawText(c.text, x, y, false, 0);
    return;
  }
  // Splits the text just as MeasureText does, so the drawn advance agrees with the measured width.
  nyFont *font = style->GetFont();
  float space = extent_of(dc, " ", 1, font);
  float sh = style->GetTextHeight(dc);
  int run = 0;
  for (int i = 0; i <= count; i++)
    if (i == count || special(t[i])) {
      if (i > run) {
        TextCopy c(t + run, i - run);
        dc->DrawText(c.text, x, y, false, 0);
        x += extent_of(dc, t + run, i - run, font);
      }
      if (i < count) {
        dc->DrawText(" ", x, y, false, 0);
        // A NUL shows as a box inset by one on each side, a non-breaking space as a plain gap. The
        // size test keeps the box's width and height positive.
        if (t[i] == 0 && space > 2 && sh > 2) dc->DrawRectangle(x + 1, y + 1, space - 2, sh - 2);
        x += space;
      }
      run = i + 1;
    }
}

// The position is clamped to the text, and empty or null text is ignored. The text passed in must
// not lie in this snip's own buffer, whose bytes move before the copy.
void nyTextSnip::Insert(const char *text, int length, int position)
{
  if (length <= 0 || !text) return;
  if (position < 0) position = 0;
  if (position > count) position = count;
  // With the inline capacity of 67, a count of 60 and 10 more characters, 70 does not fit and room
  // for 140 is made. Doubling always exceeds the inline size here, so old and new buffers never
  // overlap.
  if (capacity < count + length) {
    const char *old = Text();
    fresh_buffer(2 * (count + length));
    memcpy(buffer, old, count);
  } else if (text_offset != 0 && capacity < count + length + text_offset) {
    // The text fits, but not behind its offset: at capacity 67, offset 20, count 40 and 10 more,
    // 70 is too far, so the text slides to the front.
    memmove(buffer, Text(), count);
    text_offset = 0;
  }
  char *t = buffer + text_offset;
  memmove(t + position + length, t + position, count - position);
  memcpy(t + position, text, length);
  count += length;
  width = -1;
  // The admin may refuse the new count; the gap is then closed again and the old text stands.
  if (!(flags & SNIP_SPLITTING) && admin && !admin->Recounted(this, true)) {
    memmove(t + position, t + position + length, count - position - length);
    count -= length;
  }
}

// A range not wholly inside the text is ignored, not clamped. Cutting 2 at offset 1 from "abcdef"
// moves "def" down and leaves "adef".
void nyTextSnip::CutText(int offset, int n)
{
  if (offset < 0 || n <= 0 || offset + n > count) return;
  char *t = buffer + text_offset;
  memmove(t + offset, t + offset + n, count - offset - n);
  count -= n;
  width = -1;
}

// This snip keeps the tail and a new one takes the head. Splitting 10 characters at 4 copies 4 to
// the front snip, then just advances text_offset by 4 and leaves count at 6. A position out of
// range leaves both results unset.
void nyTextSnip::Split(int position, nySnip **first, nySnip **second)
{
  if (position < 0 || position > count) return;
  nyTextSnip *front = new nyTextSnip(position);
  memcpy(front->buffer, Text(), position);
  front->count = position;
  text_offset += position;
  count -= position;
  width = -1;
  // Gives up a collector buffer that is at least four times too large, or whose text now fits
  // inline. The inline test comes first and so also prevents a division by a zero count.
  if (buffer != inline_text && (count <= INLINE_TEXT || capacity / count > 3)) {
    const char *old = Text();
    fresh_buffer(count);
    memcpy(buffer, old, count);
  }
  *first = front;
  *second = this;
  if (!(flags & SNIP_SPLITTING) && admin) admin->Resized(this, true);
}

// The earlier snip's text goes in front of this one's, and this snip survives. A prev of another
// type, tabs included, changes nothing.
nySnip *nyTextSnip::MergeWith(nySnip *prev)
{
  if (nyGetType(prev) == nyTYPE_TEXT_SNIP) {
    nyTextSnip *p = static_cast<nyTextSnip *>(prev);
    Insert(p->Text(), p->count, 0);
    width = -1;
    if (!(flags & SNIP_SPLITTING) && admin) admin->Resized(this, true);
  }
  return this;
}

char *nyTextSnip::GetText(int offset, int num, bool flat, int *length)
{
  if (offset < 0) offset = 0;
  // The result is a fresh buffer, empty rather than null when nothing is in range. The text may
  // contain NULs, so only length tells its true size.
  if (num > 0 && offset < count) {
    if (num > count - offset) num = count - offset;
    // A flat hard newline becomes two characters, whatever num was.
    if (flat && (flags & SNIP_HARD_NEWLINE)) {
      char *s = text_buffer(2);
      s[0] = '\r', s[1] = '\n', s[2] = 0;
      if (length) *length = 2;
      return s;
    }
    char *s = text_buffer(num);
    memcpy(s, Text() + offset, num);
    s[num] = 0;
    if (length) *length = num;
    return s;
  }
  char *s = text_buffer(0);
  s[0] = 0;
  if (length) *length = 0;
  return s;
}

void nyTextSnip::GetTextInto(char *into, int offset, int num)
{
  // Neither clamps nor terminates: the caller keeps offset and num within the text.
  if (num > 0) memcpy(into, Text() + offset, num);
}

void nyTextSnip::CopyTextTo(nyTextSnip *other)
{
  CopySettingsTo(other);
  // A snip grows past the capacity its constructor gives a large size.
  if (other->capacity < count) other->fresh_buffer(count);
  memcpy(other->buffer + other->text_offset, Text(), count);
  other->width = -1;
}

nySnip *nyTextSnip::Copy()
{
  nyTextSnip *s = new nyTextSnip(count);
  CopyTextTo(s);
  return s;
}

/* ------------------------------------------------------------ tab snip */

nyTabSnip::nyTabSnip() : nyTextSnip(1)
{
  // The text snip constructor has already set its own type and class; these lines must follow it
  // to replace them.
  nySetType(this, nyTYPE_TAB_SNIP);
  snipclass = the_tab_snip_class;
  flags = (flags | SNIP_WIDTH_DEPENDS_ON_X) & ~SNIP_CAN_APPEND;
}

void nyTabSnip::GetExtent(nyDC *dc, float x, float y, float *w, float *h, float *descent,
                          float *space, float *lspace, float *rspace)
{
  // A cached width is returned whatever x is, so it must be invalidated when the tab moves.
  bool known = width >= 0;
  nyTextSnip::GetExtent(dc, x, y, nullptr, h, descent, space, lspace, rspace);
  if (!known) {
    // The base call has just stored the style's text width here; it scales tab stops that are not
    // given in units.
    float one = width;
    float *stops = nullptr;
    int n = 0;
    float tab_width = 20, mult = 1;
    nyMediaBuffer *b = admin ? admin->GetEditor() : nullptr;
    if (b && b->buffer_type == 1) {
      bool units = false;
      stops = static_cast<nyMediaEdit *>(b)->GetTabs(&n, &tab_width, &units);
      if (!units) mult = one;
    }
    // Finds the first stop strictly beyond x. With stops 4 and 8, a text width of 7 and x at 30,
    // 28 is passed and 56 chosen, giving width 26.
    int i = 0;
    while (i < n && stops[i] * mult <= x) i++;
    if (i < n) {
      width = stops[i] * mult - x;
    } else {
      // Past the last stop, tabs repeat every unit from there. With no stops, a unit of 20 and x
      // at 50, the width is 10; exactly on a multiple it is a full 20. A zero unit gives width 0
      // instead of a division by zero.
      float last = n ? mult * stops[n - 1] : 0;
      long unit = (long)(mult * tab_width);
      width = unit ? unit - ((long)(x - last) % unit) : 0;
    }
  }
  if (w) *w = width;
}

float nyTabSnip::PartialOffset(nyDC *dc, float x, float y, int offset)
{
  // Skips the text snip's version, which would measure the tab as a character instead of using its
  // reach to the next stop.
  return nySnip::PartialOffset(dc, x, y, offset);
}

void nyTabSnip::Draw(nyDC *, float, float, float, float, float, float, float, float, int) {}

nySnip *nyTabSnip::Copy()
{
  nyTabSnip *s = new nyTabSnip();
  CopyTextTo(s);
  return s;
}

/* ------------------------------------------------------------- classes */

nyTextSnipClass::nyTextSnipClass()
{
  SetClassname("nytext");
  version = 1;
  required = 1;
}

nyTabSnipClass::nyTabSnipClass()
{
  // The version numbers come from the base constructor; only the name is replaced.
  SetClassname("nytab");
}
