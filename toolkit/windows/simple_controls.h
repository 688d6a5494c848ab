// The simple controls of panels: the gauge, the push button, the check box
// and the message label. A string label lives in the native window; a
// bitmap label makes an owner-drawn window and holds a use mark on the
// bitmap for as long as it is the label.
#ifndef TOOLKIT_WINDOWS_SIMPLE_CONTROLS_H
#define TOOLKIT_WINDOWS_SIMPLE_CONTROLS_H

#include "toolkit/windows/item.h"

class nyBitmap;

// Style bits.
enum {
  nyGAUGE_HORIZONTAL = 1,
  nyGAUGE_VERTICAL = 2,
  nyBUTTON_BORDER = 1,
};

// The range and value live in the "kTkGauge" window, clamped to 0..0xFFFF.
class nyGauge : public nyGaugeBase {
 public:
  nyGauge(nyWindow *parent, const char *label, int range, int x, int y, int width, int height, long style,
          const char *name);
  ~nyGauge() override;

  void SetRange(int range);
  void SetValue(int value);
  void SetBezelWidth(int width);
  void SetBezelFace(int width);

  using nyItem::SetSize;
  void SetSize(int x, int y, int width, int height, int flags) override;
  void GetSize(int *width, int *height) override;
  void GetPosition(int *x, int *y) override;
  int Show(int show) override;
  void OnGrayChange(int grayed) override;
  void SetLabel(const char *text) override;

  long style;
};

class nyButton : public nyButtonBase {
 public:
  nyButton(nyWindow *parent, nyCommandProc callback, const char *label, int x, int y, int width, int height, long style,
           const char *name);
  nyButton(nyWindow *parent, nyCommandProc callback, nyBitmap *label, int x, int y, int width, int height, long style,
           const char *name);
  ~nyButton() override;

  void SetLabel(const char *text) override;
  void SetLabel(nyBitmap *bitmap);
  char *GetLabel() override;
  void SetDefault();
  using nyItem::SetSize;
  void SetSize(int x, int y, int width, int height, int flags) override;
  int OnNativeCommand(int code, int id) override;

  nyBitmap *bitmap_label;  // null for a string button
  long style;

 private:
  void Make(nyCommandProc callback, const char *text, nyBitmap *bitmap, int x, int y, int width, int height,
            const char *name);
};

class nyCheckBox : public nyCheckBoxBase {
 public:
  nyCheckBox(nyWindow *parent, nyCommandProc callback, const char *label, int x, int y, int width, int height,
             long style, const char *name);
  nyCheckBox(nyWindow *parent, nyCommandProc callback, nyBitmap *label, int x, int y, int width, int height, long style,
             const char *name);
  ~nyCheckBox() override;

  void SetValue(int checked);
  int GetValue();
  void SetLabel(const char *text) override;
  void SetLabel(nyBitmap *bitmap);
  char *GetLabel() override;  // a fresh copy
  using nyItem::SetSize;
  void SetSize(int x, int y, int width, int height, int flags) override;
  int OnNativeCommand(int code, int id) override;

  nyBitmap *bitmap_label;
  long bitmap_face;                // the native window is a "QuibCheck"
  long label_width, label_height;  // -1 for a string label

 private:
  void Make(nyCommandProc callback, const char *text, nyBitmap *bitmap, int x, int y, int width, int height,
            const char *name);
};

class nyMessage : public nyMessageBase {
 public:
  nyMessage(nyWindow *parent, const char *label, int x, int y, long style, const char *name);
  nyMessage(nyWindow *parent, nyBitmap *label, int x, int y, long style, const char *name);
  ~nyMessage() override;

  void SetLabel(const char *text) override;
  void SetLabel(nyBitmap *bitmap);
  using nyItem::SetSize;
  void SetSize(int x, int y, int width, int height, int flags) override;

  nyBitmap *bitmap_label;

 private:
  void Make(const char *text, nyBitmap *bitmap, int x, int y, const char *name);
};

// The label of a control whose bitmap cannot be used.
extern const char nyBadImageLabel[];

#endif
