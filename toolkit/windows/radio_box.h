// The radio box: a group box that carries the label and one radio button
// per choice, in rows or columns, exactly one of them selected. The
// buttons are native radio buttons with texts or "QuibCheck" toggles with
// bitmaps; the radio box makes their command events itself.
#ifndef TOOLKIT_WINDOWS_RADIO_BOX_H
#define TOOLKIT_WINDOWS_RADIO_BOX_H

#include "toolkit/windows/item.h"

class nyBitmap;

enum { nyRADIO_BOX_HORIZONTAL = 1, nyRADIO_BOX_VERTICAL = 2 };

// Invariants: each live button window has a record in the radio-button
// table (collector memory, a registered root) naming this box and the
// button's position, and the radio-button procedure on it; the arrays hold
// button_count entries. A button window destroyed from outside leaves a
// null handle behind.
class nyRadioBox : public nyRadioBoxBase {
 public:
  nyRadioBox(nyWindow *parent, nyCommandProc callback, const char *label, int x, int y, int width, int height,
             int count, const char *const *choices, int major, long style, const char *name);
  nyRadioBox(nyWindow *parent, nyCommandProc callback, const char *label, int x, int y, int width, int height,
             int count, nyBitmap *const *choices, int major, long style, const char *name);
  ~nyRadioBox() override;

  int FindString(const char *text);
  void SetSelection(int position);
  int GetSelection() { return (int)selection; }
  char *GetStringSelection();
  int SetStringSelection(const char *text);
  int Number() { return (int)button_count; }
  char *GetString(int position);  // scratch buffer; null outside the buttons
  void EnableButton(int position, int enable);
  void ShowButton(int position, int show);
  int SetButtonFocus(int position);
  void SetButtonLabel(int position, const char *text);
  void SetButtonBitmap(int position, nyBitmap *bitmap);

  void SetFocus() override;
  void OnGrayChange(int grayed) override;
  int Show(int show) override;
  void GetSize(int *width, int *height) override;
  void GetPosition(int *x, int *y) override;
  char *GetLabel() override;
  void SetLabel(const char *text) override;
  using nyItem::SetSize;
  void SetSize(int x, int y, int width, int height, int flags) override;
  int OnNativeCommand(int code, int id) override;
  int MatchesCommandId(int id) override;

  HWND *buttons;
  nyBitmap **bitmaps;  // null for a string radio box
  int *widths, *heights, *button_enabled, *button_ids;
  long major_dimension, has_label, bitmap_faces, style;
  HWND end_button;  // ends the native group
  long end_button_id;

 private:
  void Make(nyCommandProc callback, const char *label, int x, int y, int width, int height, int count,
            const char *const *texts, nyBitmap *const *images, int major, const char *name);
  void SetCheck(int position, int checked);
  bool Valid(int position) const { return position >= 0 && position < button_count; }

  friend LRESULT CALLBACK nyRadioButtonProc(HWND, UINT, WPARAM, LPARAM);
};

LRESULT CALLBACK nyRadioButtonProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

#endif
