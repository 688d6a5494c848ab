// The slider: a native scroll bar with an optional label and value display.
// Its scroll bar is in the scroll-control table while it lives, so that
// the parent's scroll messages reach it.
#ifndef TOOLKIT_WINDOWS_SLIDER_H
#define TOOLKIT_WINDOWS_SLIDER_H

#include "toolkit/windows/item.h"

enum { nySLIDER_HORIZONTAL = 1, nySLIDER_VERTICAL = 2, nySLIDER_PLAIN = 4 };

class nySlider : public nySliderBase {
 public:
  nySlider(nyWindow *parent, nyCommandProc callback, const char *label, int value, int minimum, int maximum, int length,
           int x, int y, long style, const char *name);
  ~nySlider() override;

  int GetValue();
  void SetValue(int value);

  using nyItem::SetSize;
  void SetSize(int x, int y, int width, int height, int flags) override;
  void GetSize(int *width, int *height) override;
  void GetPosition(int *x, int *y) override;
  int Show(int show) override;
  void OnGrayChange(int grayed) override;
  void SetLabel(const char *text) override;
  char *GetLabel() override;
  void OnControlScroll(int code, int position) override;

  HWND value_window;  // null with the plain style
  long minimum, maximum, page_step;
  long style;
};

#endif
