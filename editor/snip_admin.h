/* The interface through which a snip reaches its editor, and the
   standard admin that every editor gives its snips. The standard admin
   forwards a request only for a snip whose admin it is. */
#ifndef EDITOR_SNIP_ADMIN_H
#define EDITOR_SNIP_ADMIN_H

#include "toolkit/draw/object.h"

/* Defines the calls a snip makes on its surroundings, most of them taking the snip as an argument
   so that one admin can serve many. nySnip calls Resized and Recounted from its setters and
   ReleaseSnip from ReleaseFromOwner; nyMediaSnipAdmin passes such requests to the editor it was
   built for. */
class nyDC;
class nySnip;
class nyMediaBuffer;

class nySnipAdmin : public nyObject {
 public:
  nySnipAdmin();
  virtual nyMediaBuffer *GetEditor() = 0;
  virtual nyDC *GetDC() = 0;
  virtual void GetViewSize(float *w, float *h) = 0;
  /* With a null snip the standard admin gives the editor's view, otherwise the part of the view
     over the snip in the snip's own coordinates; it skips null outputs. */
  virtual void GetView(float *x, float *y, float *w, float *h, nySnip *snip) = 0;
  virtual bool ScrollTo(nySnip *s, float x, float y, float w, float h, bool refresh, int bias) = 0;
  virtual void SetCaretOwner(nySnip *s, int distance) = 0;
  virtual void Resized(nySnip *s, bool redraw_now) = 0;
  /* SetCount has already stored the new count when it calls this, and false makes it go back. */
  virtual bool Recounted(nySnip *s, bool redraw_now) = 0;
  virtual void NeedsUpdate(nySnip *s, float x, float y, float w, float h) = 0;
  /* True is not enough for ReleaseFromOwner, which also wants SNIP_OWNED cleared. */
  virtual bool ReleaseSnip(nySnip *s) = 0;
  virtual void UpdateCursor() = 0;
  virtual bool PopupMenu(void *menu, nySnip *s, float x, float y) = 0;
};

class nyMediaSnipAdmin : public nySnipAdmin {
 public:
  explicit nyMediaSnipAdmin(nyMediaBuffer *editor);
  nyMediaBuffer *GetEditor() override;
  nyDC *GetDC() override;
  void GetViewSize(float *w, float *h) override;
  void GetView(float *x, float *y, float *w, float *h, nySnip *snip) override;
  bool ScrollTo(nySnip *s, float x, float y, float w, float h, bool refresh, int bias) override;
  void SetCaretOwner(nySnip *s, int distance) override;
  void Resized(nySnip *s, bool redraw_now) override;
  bool Recounted(nySnip *s, bool redraw_now) override;
  void NeedsUpdate(nySnip *s, float x, float y, float w, float h) override;
  bool ReleaseSnip(nySnip *s) override;
  void UpdateCursor() override;
  bool PopupMenu(void *menu, nySnip *s, float x, float y) override;

  nyMediaBuffer *editor;

 private:
  bool Owns(nySnip *s) const;
};

#endif
