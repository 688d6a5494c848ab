// The portable window base: nyEventHandler with its event operations and
// nyWindowBase with the window tree, names, fonts and the abstract
// geometry, focus and capture operations that nyWindow fills in.
#ifndef TOOLKIT_WINDOWS_WINDOW_BASE_H
#define TOOLKIT_WINDOWS_WINDOW_BASE_H

#include "toolkit/draw/object.h"

class nyChildList;
class nyColourMap;
class nyCommandEvent;
class nyCursor;
class nyEvent;
class nyFont;
class nyKeyEvent;
class nyMenu;
class nyMouseEvent;
class nyNativeWindow;
class nyScrollEvent;
class nyWindowBase;

// A window's command procedure, supplied by the binding layer.
typedef long (*nyCommandProc)(nyWindowBase *window, nyEvent *event);

// The event operations; every default does nothing.
class nyEventHandler : public nyObject {
 public:
  nyEventHandler();
  ~nyEventHandler() override;
  virtual void OnMenuCommand(long id);
  virtual void OnMenuSelect(long id);
  virtual void OnCommand(nyWindowBase *window, nyCommandEvent *event);
  virtual void OnScroll(nyScrollEvent *event);
  virtual void OnPaint();
  virtual void OnSize(int width, int height);
  virtual void OnHook7(long a, long b);
  virtual void OnEvent(nyMouseEvent *event);
  virtual void OnChar(nyKeyEvent *event);
  virtual int OnKeyHook(nyKeyEvent *event);
  virtual int OnClose();  // 1: the window may close
  virtual void OnActivate(int active);
  virtual void OnSetFocus();
  virtual void OnKillFocus();
  virtual void OnDropFile(char *file);
  virtual void OnHook16(long a, long b, long c);
  virtual void OnHook17(long a, long b, long c);
  virtual void OnHook18(long a, long b);
  virtual void OnHook19(long a);
  virtual void OnHook20(long a);
  virtual void OnHook21(long a);
  virtual int OnHook22(long a);
};

// Invariants: `children` holds every child window of this one, strongly
// while it is shown and by a plain cell while hidden (a child removes its
// own entry when destroyed). `parent` is a weak field: it keeps nothing
// alive and reads null once the parent is gone.
class nyWindowBase : public nyEventHandler {
 public:
  nyWindowBase();
  ~nyWindowBase() override;

  virtual void SetCallback(nyCommandProc proc);
  virtual void GetSize(int *width, int *height) = 0;
  virtual void GetPosition(int *x, int *y) = 0;
  virtual void GetClientSize(int *width, int *height) = 0;
  virtual void SetSize(int width, int height);
  virtual void SetSize(int x, int y, int width, int height, int flags) = 0;
  virtual void Move(int x, int y);
  virtual void SetClientSize(int width, int height) = 0;
  virtual void ClientToScreen(int *x, int *y) = 0;
  virtual void ScreenToClient(int *x, int *y) = 0;
  virtual void Enable(int enable) = 0;
  virtual void SetFocus() = 0;
  virtual void CaptureMouse() = 0;
  virtual void ReleaseMouse() = 0;
  virtual void DragAcceptFiles(int accept) = 0;
  virtual void MakeModal(int modal) = 0;  // nyWindow: counted disables of the other top-level windows
  virtual nyNativeWindow *GetNativeWindow() { return native_window; }
  virtual nyWindowBase *GetParent();
  virtual void SetParent(nyWindowBase *window);
  virtual nyWindowBase *GetGrandParent();
  virtual int Show(int show) = 0;
  virtual nyCursor *SetCursor(nyCursor *cursor) = 0;
  virtual void SetColourMap(nyColourMap *map) = 0;
  virtual int GetCharWidth() = 0;
  virtual int GetCharHeight() = 0;
  virtual void GetTextExtent(const char *text, float *width, float *height, float *descent, float *leading,
                             nyFont *font, int flag);
  virtual void SetFont(nyFont *f) { font = f; }
  virtual nyFont *GetFont() { return font; }
  virtual void SetTitle(const char *title);
  virtual char *GetTitle();
  virtual char *GetLabel() { return GetTitle(); }
  virtual char *GetName() { return name; }
  virtual void SetName(const char *text);
  virtual void Fit();
  virtual void Centre(int direction);
  virtual void SetPaintFlag(long flag) { paint_flag = flag; }
  virtual void Repaint() { OnPaint(); }
  virtual int PopupMenu(nyMenu *menu, float x, float y) = 0;
  virtual int SetScrollPos(int orientation, int position);
  virtual int SetScrollRange(int orientation, int range);
  virtual int GetScrollPos(int orientation);
  virtual int GetScrollRange(int orientation);
  virtual void OnHook65(long a);
  virtual void OnHook66(long a, long b);
  virtual void OnHook67(long a, long b);
  virtual void OnHook68(long a, long b);
  virtual void OnHook69(long a, long b);
  virtual void OnHook70(long a, long b);
  virtual void AddChild(nyWindowBase *child);
  virtual void RemoveChild(nyWindowBase *child);
  virtual void DestroyChildren();

  int IsShown() { return shown; }
  void SetShown(int flag) { shown = flag; }
  int GetsFocus() { return 1; }
  // Visits the tree below the window depth first, each child after its own
  // subtree, the window itself last.
  void ForEachChild(void (*fn)(nyWindowBase *window, void *data), void *data);

  short disable_depth;  // internal disables in force
  long style;           // construction flags; meanings belong to subclasses
  nyFont *font;
  nyChildList *children;
  nyWindowBase *parent;  // weak
  long shown;
  long allow_double_click;  // 0: a double click arrives as a press
  nyCursor *cursor;
  long paint_flag;
  long captured;  // set while this window holds the mouse capture
  nyNativeWindow *native_window;
  char *name;  // owned copy or null
  nyCommandProc callback;
};

#endif
