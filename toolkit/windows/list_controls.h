// The list controls of panels: the choice (a drop-down list) and the list
// box (single or multiple selection, one client value per string). Both
// keep their own count of strings; every position is checked against it.
#ifndef TOOLKIT_WINDOWS_LIST_CONTROLS_H
#define TOOLKIT_WINDOWS_LIST_CONTROLS_H

#include "toolkit/windows/item.h"

// Set while the drop-down list of any choice is open.
extern int nyChoiceDropDownOpen;

// The notification code of a choice selection posted back to arrive again
// through the message loop; it is delivered when it arrives.
const int nyCHOICE_REPOSTED_SELECTION = 0x8009;

class nyChoice : public nyChoiceBase {
 public:
  nyChoice(nyWindow *parent, nyCommandProc callback, const char *label, int x, int y, int width, int height, int count,
           const char *const *strings, long style, const char *name);
  ~nyChoice() override;

  void Append(const char *text);
  void Clear();
  int GetSelection();
  void SetSelection(int position);
  int FindString(const char *text);
  char *GetString(int position);  // a fresh copy, or null outside the strings
  char *GetStringSelection();
  int SetStringSelection(const char *text);
  int Number() { return (int)string_count; }

  using nyItem::SetSize;
  void SetSize(int x, int y, int width, int height, int flags) override;
  void GetSize(int *width, int *height) override;
  void GetPosition(int *x, int *y) override;
  int Show(int show) override;
  void OnGrayChange(int grayed) override;
  void SetLabel(const char *text) override;
  char *GetLabel() override;
  int OnNativeCommand(int code, int id) override;
};

// List-box style bits.
enum { nyLIST_BOX_HSCROLL = 2, nyLIST_BOX_ALWAYS_VSCROLL = 8 };

class nyListBox : public nyListBoxBase {
 public:
  // kind: 0 single, 1 multiple (native extended), 2 extended (native multiple).
  nyListBox(nyWindow *parent, nyCommandProc callback, const char *label, int kind, int x, int y, int width, int height,
            int count, const char *const *strings, long style, const char *name);
  ~nyListBox() override;

  void Append(const char *text, void *client_value = nullptr);
  void Set(int count, const char *const *strings);
  void Clear();
  int FindString(const char *text);
  void SetSelection(int position, int select = 1, int exclusive = 0);
  void Deselect(int position) { SetSelection(position, 0, 0); }
  int Selected(int position);
  int GetSelections(int **out);  // the array stays valid until the next call
  int GetSelection();
  char *GetString(int position);
  void SetString(int position, const char *text);
  void Delete(int position);
  void *GetClientData(int position);
  void SetClientData(int position, void *value);
  void SetFirstItem(int position);
  int SetFirstItem(const char *text);
  int GetFirstItem();
  int NumberOfVisibleItems();
  char *GetStringSelection();
  int SetStringSelection(const char *text);
  int Number() { return (int)string_count; }

  using nyItem::SetSize;
  void SetSize(int x, int y, int width, int height, int flags) override;
  void GetSize(int *width, int *height) override;
  void GetPosition(int *x, int *y) override;
  int Show(int show) override;
  void OnGrayChange(int grayed) override;
  void SetLabel(const char *text) override;
  char *GetLabel() override;
  int OnNativeCommand(int code, int id) override;

  long kind;
  long style;
  void **client_data;     // string_count entries, collector memory
  int *selection_buffer;  // collector memory

 private:
  bool Valid(int position) const { return position >= 0 && position < string_count; }
  void WidenExtent(const char *text);
  void RecomputeExtent();
};

#endif
