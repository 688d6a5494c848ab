/* Text snips (a run of characters in one style) and tab snips (one tab
   whose width reaches the next tab stop), with their snip classes.

   The text is count bytes of buffer from text_offset, with no terminator.
   buffer is either the snip's own inline_text (capacity INLINE_TEXT), so
   that a short text is read where the snip is, or capacity + 1 bytes of
   pointer-free collector memory. width caches the measured width; -1
   means not yet measured. */
#ifndef EDITOR_TEXT_SNIP_H
#define EDITOR_TEXT_SNIP_H

#include "editor/snip.h"

class nyTextSnip : public nyInternalSnip {
 public:
  explicit nyTextSnip(int size = 0);
  nyTextSnip(const char *text, int length);

  void SizeCacheInvalid() override;
  void GetExtent(nyDC *dc, float x, float y, float *w, float *h, float *descent, float *space, float *lspace,
                 float *rspace) override;
  float PartialOffset(nyDC *dc, float x, float y, int offset) override;
  void Draw(nyDC *dc, float x, float y, float left, float top, float right, float bottom, float dx, float dy,
            int caret) override;
  void Split(int position, nySnip **first, nySnip **second) override;
  nySnip *MergeWith(nySnip *prev) override;
  char *GetText(int offset, int num, bool flat, int *length) override;
  void GetTextInto(char *buffer, int offset, int num) override;
  nySnip *Copy() override;
  virtual void Insert(const char *text, int length, int position);
  /* Removes n characters from offset in place, without telling the admin
     (the owner does that, as for splitting and merging). */
  void CutText(int offset, int n);
  void Write(nyEditorStreamOut *out) override;
  /* Replaces the text with a stored string, keeping at most length bytes. */
  virtual void Read(int length, nyEditorStreamIn *in);

  /* Width of the first n characters; NUL and non-breaking space count as
     a space each. */
  float MeasureText(nyDC *dc, int n);
  const char *Text() const { return buffer + text_offset; }

  float width;
  int text_offset;
  char *buffer;
  int capacity;
  // Makes the snip 128 bytes.
  static const int INLINE_TEXT = 67;
  char inline_text[INLINE_TEXT + 1];

 protected:
  void CopyTextTo(nyTextSnip *other);
  /* An empty buffer for at least cap characters (the inline one when they
     fit); the text that was there is not kept. */
  void fresh_buffer(int cap);
};

class nyTabSnip : public nyTextSnip {
 public:
  nyTabSnip();
  void GetExtent(nyDC *dc, float x, float y, float *w, float *h, float *descent, float *space, float *lspace,
                 float *rspace) override;
  float PartialOffset(nyDC *dc, float x, float y, int offset) override;
  void Draw(nyDC *dc, float x, float y, float left, float top, float right, float bottom, float dx, float dy,
            int caret) override;
  nySnip *Copy() override;
};

class nyTextSnipClass : public nySnipClass {
 public:
  nyTextSnipClass();
  nySnip *Read(nyEditorStreamIn *in) override;
  /* Reads the flags and the text of a record into snip. */
  static nySnip *ReadRecord(nyTextSnip *snip, nyEditorStreamIn *in);
};

class nyTabSnipClass : public nyTextSnipClass {
 public:
  nyTabSnipClass();
  nySnip *Read(nyEditorStreamIn *in) override;
};

static_assert(sizeof(void *) != 4 || sizeof(nyTextSnip) == 128, "text snip layout");

extern nyTextSnipClass *the_text_snip_class;
extern nyTabSnipClass *the_tab_snip_class;
/* Makes the two standard classes (once). */
void nyInitStandardSnipClasses();

#endif
