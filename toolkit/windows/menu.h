// Popup menus and menu bars over native menus. Entries carry the
// caller's ids; the native menu carries random command ids from the
// shared range, mapped back through the menu command-id table.
#ifndef TOOLKIT_WINDOWS_MENU_H
#define TOOLKIT_WINDOWS_MENU_H

#include <windows.h>

#include "toolkit/windows/item.h"

class nyFrame;
class nyList;
class nyMenu;
class nyMenuBar;

// Entry ids with a meaning of their own.
enum { nyMENU_TITLE_ID = -2, nyMENU_SEPARATOR_ID = -1 };

class nyMenuEntry : public nyObject {
 public:
  nyMenuEntry();
  ~nyMenuEntry() override;

  long id;
  char *label;        // owned copy or null
  char *help_string;  // owned copy or null
  nyMenu *submenu;
  long checkable;
  unsigned short command_id;  // 0 for separators, submenus and the title
};

class nyMenuBase : public nyItem {
 public:
  nyMenuBase();

  long count;  // entries, the title and separators included
  char *title;
  nyMenu *top_menu;      // weak
  nyMenuBar *owner_bar;  // weak
  nyList *entries;       // nyMenuEntry in native order
  long break_next;
  HMENU bar_handle;  // the native menu while held by a bar or a parent menu
};

// Invariants: the native menu is control_handle while the menu owns it,
// else bar_handle (then control_handle is null); the i-th entry is the
// i-th native item; every live command id of an entry is in the command-id
// table, mapped to the menu that holds the entry.
class nyMenu : public nyMenuBase {
 public:
  nyMenu(const char *title, nyCommandProc callback);
  ~nyMenu() override;

  int OnNativeCommand(int code, int id) override;
  int MatchesCommandId(int id) override;
  long ProcessCommand(nyEvent *event) override;
  void SetTitle(const char *text) override;
  char *GetTitle() override { return title; }
  void SetLabel(const char *) override {}

  virtual void AppendSeparator();
  virtual int Append(long id, const char *label, nyMenu *submenu, const char *help);
  virtual void Append(long id, const char *label, const char *help, int checkable);
  virtual void Enable(long id, int flag);
  virtual void Check(long id, int flag);
  virtual int IsChecked(long id);
  virtual void SetHelpString(long id, const char *text);
  virtual char *GetHelpString(long id);

  int Delete(long id);
  int DeleteByPosition(int position);
  int Number() { return count; }
  void SetLabel(long id, const char *label);
  char *GetLabel(long id);
  void Select();
  void Break() { break_next = 1; }

  HMENU Native() { return control_handle ? (HMENU)control_handle : bar_handle; }
  // The entry with the caller's id, searching submenus; *holder gets the
  // menu whose native menu holds it and *position its place there.
  nyMenuEntry *FindEntry(long id, nyMenu **holder, int *position);
  // The same by native command id.
  nyMenuEntry *FindCommand(int command_id, nyMenu **holder, int *position);

 private:
  UINT BreakFlag();
  void AppendEntry(nyMenuEntry *entry);
  int DeleteEntry(nyMenuEntry *entry, int position);
};

class nyMenuBarBase : public nyItem {
 public:
  nyMenuBarBase();

  long count;
  nyMenu **menus;
  char **titles;
  nyFrame *frame;  // weak
};

class nyMenuBar : public nyMenuBarBase {
 public:
  nyMenuBar();
  nyMenuBar(int count, nyMenu **menus, char **titles);
  ~nyMenuBar() override;

  void SetLabel(const char *) override {}

  virtual int Append(nyMenu *menu, const char *title);
  virtual void Enable(long id, int flag);
  virtual void EnableTop(int position, int flag);
  virtual void Check(long id, int flag);
  virtual int IsChecked(long id);
  virtual void SetHelpString(long id, const char *text);
  virtual char *GetHelpString(long id);
  virtual int Delete(nyMenu *menu, int position);

  int Number() { return count; }
  void SetLabel(long id, const char *label);
  char *GetLabel(long id);
  void SetLabelTop(int position, const char *title);
  char *GetLabelTop(int position);
  // The menu of the bar that holds the id, or null.
  nyMenu *MenuWith(long id);
  // The entry and its menu for a native command id, searching every menu.
  nyMenuEntry *FindCommand(int command_id, nyMenu **holder);
  void RedrawFrame();
};

// Shows the menu at the window's client point and delivers its choice
// (or a popup event with menu_id 0) before answering; 0 when refused.
int nyTrackPopupMenu(nyWindow *window, nyMenu *menu, float x, float y);
// A WM_COMMAND for the pending popup menu: taken (answer in *answer)
// only when the id belongs to that menu.
int nyDeliverPendingCommand(int code, int id, int *answer);

#endif
