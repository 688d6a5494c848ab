/* Image snips: a toolkit bitmap shown inside an editor, either named by
   the image file it came from (absolute, or relative to the file of the
   editor that holds it) or embedded in streams as XBM or XPM data cut
   into chunks of at most 500 bytes; and their snip class "nyimage".

   Invariants: bitmap is null or ok (a bitmap that failed to load is
   dropped); filename is null when the picture is embedded; shown_width
   and shown_height are the size of the last GetExtent, which Draw uses;
   a target of -1 means the bitmap's own size. */
#ifndef EDITOR_IMAGE_SNIP_H
#define EDITOR_IMAGE_SNIP_H

#include "editor/snip.h"

class nyBitmap;

/* Kinds of an image record without file name. */
enum { nyIMAGE_NONE = 0, nyIMAGE_EMBEDDED_MONO = 1, nyIMAGE_EMBEDDED_COLOUR = 2 };

class nyImageSnip : public nyInternalSnip {
 public:
  nyImageSnip(const char *name = nullptr, long type = 0, bool relative = false, bool inline_image = true);
  explicit nyImageSnip(nyBitmap *bitmap);

  void SetAdmin(nySnipAdmin *a) override;
  void SizeCacheInvalid() override;
  void GetExtent(nyDC *dc, float x, float y, float *w, float *h, float *descent, float *space, float *lspace,
                 float *rspace) override;
  void Draw(nyDC *dc, float x, float y, float left, float top, float right, float bottom, float dx, float dy,
            int caret) override;
  nySnip *Copy() override;
  void Write(nyEditorStreamOut *out) override;
  bool Resize(float w, float h) override;
  long GetNumScrollSteps() override;
  long FindScrollStep(float y) override;
  float GetScrollStepOffset(long step) override;

  void LoadFile(const char *name, long type, bool relative, bool inline_image);
  void SetBitmap(nyBitmap *b);
  void SetOffset(float x, float y);
  /* The stored file name or null; *relative (when given) is 1 for a
     stored name that is relative to the editor's file. */
  const char *GetFilename(int *relative = nullptr);
  long GetFiletype();
  nyBitmap *GetBitmap() const { return bitmap; }

  char *filename;
  long filetype;
  nyBitmap *bitmap;
  int relative_path;
  float shown_width, shown_height;
  float target_width, target_height;
  float offset_x, offset_y;
};

class nyImageSnipClass : public nySnipClass {
 public:
  nyImageSnipClass();
  nySnip *Read(nyEditorStreamIn *in) override;
};

extern nyImageSnipClass *the_image_snip_class;
/* The class object, made (and its variable registered as a root) on first
   use. */
nyImageSnipClass *nyTheImageSnipClass();

/* A new image snip showing the system clipboard's bitmap, or null when
   the clipboard holds none. Both editors paste a bitmap through it. */
nyImageSnip *nyImageSnipFromClipboard();

#endif
