/* The admin an editor snip gives its inner editor: the drawing context,
   view, scrolling, caret and redraw requests of the inner editor, passed
   to the snip's own admin in the outer editor's coordinates.

   Invariant: the drawing state is valid only during a call that the snip
   forwards with a drawing context (drawing, measuring, events); outside
   such calls the inner editor draws through the outer admin's context. */
#ifndef EDITOR_EDITOR_SNIP_ADMIN_H
#define EDITOR_EDITOR_SNIP_ADMIN_H

#include "editor/media_admin.h"

class nyMediaSnip;
class nySnipAdmin;

class nyMediaSnipMediaAdmin : public nyMediaAdmin {
 public:
  /* The inner editor's origin in a drawing context; the context is held
     weakly (the collector clears the cell when the context dies). */
  struct DrawingState {
    int valid;
    float x, y;
    nyDC *dc;
  };

  explicit nyMediaSnipMediaAdmin(nyMediaSnip *snip);

  nyDC *GetDC(float *x, float *y) override;
  void GetView(float *x, float *y, float *w, float *h, bool full) override;
  bool ScrollTo(float x, float y, float w, float h, bool refresh, int bias) override;
  void GrabCaret(int distance) override;
  void Resized(bool redraw_now) override;
  void NeedsUpdate(float x, float y, float w, float h) override;
  void UpdateCursor() override;
  void GetMaxView(float *x, float *y, float *w, float *h, bool full) override;
  bool IsRefreshDelayed() override;
  bool PopupMenu(void *menu, float x, float y) override;

  DrawingState GetState() const;
  void SetState(const DrawingState &s);

  nyMediaSnip *snip;

 private:
  nySnipAdmin *SnipAdmin() const;
  int valid;
  float state_x, state_y;
  void **dc_cell;  // pointer-free, a restoring weak link
};

#endif
