// Event records: command, popup, scroll, mouse and key events, made afresh
// for one delivery by the window procedures, menus and controls.
#ifndef TOOLKIT_WINDOWS_EVENT_H
#define TOOLKIT_WINDOWS_EVENT_H

#include "toolkit/draw/object.h"

// Event classes (nyEvent::event_class).
enum {
  nyEVENT_CLASS_MOUSE = 32,
  nyEVENT_CLASS_KEY = 33,
  nyEVENT_CLASS_COMMAND = 34,
};

// Command event types, by control kind.
enum {
  nyEVENT_BUTTON = 10001,
  nyEVENT_CHECK_BOX = 10002,
  nyEVENT_CHOICE = 10004,
  nyEVENT_LIST_BOX = 10005,
  nyEVENT_LIST_BOX_DCLICK = 10006,
  nyEVENT_TEXT_FIELD = 10007,
  nyEVENT_MENU_POPDOWN = 10008,
  nyEVENT_MENU = 10009,
  nyEVENT_SLIDER = 10010,
  nyEVENT_RADIO_BOX = 10011,
  nyEVENT_TEXT_FIELD_ENTER = 10012,
  nyEVENT_MENU_POPDOWN_NONE = 10016,
};

// Mouse event types. Double clicks have no Scheme name.
enum {
  nyEVENT_LEFT_DOWN = 10030,
  nyEVENT_LEFT_UP = 10031,
  nyEVENT_MIDDLE_DOWN = 10032,
  nyEVENT_MIDDLE_UP = 10033,
  nyEVENT_RIGHT_DOWN = 10034,
  nyEVENT_RIGHT_UP = 10035,
  nyEVENT_MOTION = 10036,
  nyEVENT_ENTER = 10037,
  nyEVENT_LEAVE = 10038,
  nyEVENT_LEFT_DCLICK = 10039,
  nyEVENT_MIDDLE_DCLICK = 10040,
  nyEVENT_RIGHT_DCLICK = 10041,
};

// The one key event type, and the scroll kinds.
enum {
  nyEVENT_CHAR = 10050,
  nyEVENT_SCROLL_TOP = 10051,
  nyEVENT_SCROLL_BOTTOM = 10052,
  nyEVENT_SCROLL_LINEUP = 10053,
  nyEVENT_SCROLL_LINEDOWN = 10054,
  nyEVENT_SCROLL_PAGEUP = 10055,
  nyEVENT_SCROLL_PAGEDOWN = 10056,
  nyEVENT_SCROLL_THUMBTRACK = 10057,
};

// Scroll directions and mouse button numbers (-1: any button).
enum { nyHORIZONTAL = 1, nyVERTICAL = 2 };
enum { nyBUTTON_ANY = -1, nyBUTTON_LEFT = 1, nyBUTTON_MIDDLE = 2, nyBUTTON_RIGHT = 3 };

// Events are never finalised: they hold no platform resource.
class nyEvent : public nyObject {
 public:
  nyEvent();
  ~nyEvent() override;
  long SetTimeStamp(long time) { return time_stamp = time; }

  long reserved;      // cleared at construction
  short event_type;   // the kind (tables above)
  short event_class;  // 34 command, 32 mouse, 33 key, 0 scroll and plain
  long time_stamp;    // milliseconds, the time of the causing native message
};

class nyCommandEvent : public nyEvent {
 public:
  explicit nyCommandEvent(int type);
};

// A menu command; menu_id is 0 when the popup closed without a choice.
class nyPopupEvent : public nyCommandEvent {
 public:
  nyPopupEvent();
  long menu_id;
};

class nyScrollEvent : public nyEvent {
 public:
  nyScrollEvent();
  long position;     // the thumb position carried by the message
  long scroll_type;  // 10051 .. 10057
  long direction;    // nyHORIZONTAL or nyVERTICAL
};

class nyMouseEvent : public nyEvent {
 public:
  explicit nyMouseEvent(int type);
  virtual int IsButton() { return Button(nyBUTTON_ANY); }
  virtual int ButtonDown(int button);
  virtual int ButtonDClick(int button);
  virtual int ButtonUp(int button);
  virtual int Button(int button);
  virtual int ButtonIsDown(int button);
  virtual int ControlDown() { return control_down; }
  virtual int MetaDown() { return meta_down; }
  virtual int AltDown() { return alt_down; }
  virtual int ShiftDown() { return shift_down; }
  virtual int LeftDown() { return event_type == nyEVENT_LEFT_DOWN; }
  virtual int MiddleDown() { return event_type == nyEVENT_MIDDLE_DOWN; }
  virtual int RightDown() { return event_type == nyEVENT_RIGHT_DOWN; }
  virtual int LeftUp() { return event_type == nyEVENT_LEFT_UP; }
  virtual int MiddleUp() { return event_type == nyEVENT_MIDDLE_UP; }
  virtual int RightUp() { return event_type == nyEVENT_RIGHT_UP; }
  virtual int LeftDClick() { return event_type == nyEVENT_LEFT_DCLICK; }
  virtual int MiddleDClick() { return event_type == nyEVENT_MIDDLE_DCLICK; }
  virtual int RightDClick() { return event_type == nyEVENT_RIGHT_DCLICK; }
  virtual int LeftIsDown() { return left_down; }
  virtual int MiddleIsDown() { return middle_down; }
  virtual int RightIsDown() { return right_down; }
  virtual int Dragging();
  virtual int Moving() { return event_type == nyEVENT_MOTION; }
  virtual int Entering() { return event_type == nyEVENT_ENTER; }
  virtual int Leaving() { return event_type == nyEVENT_LEAVE; }
  virtual void Position(float *out_x, float *out_y);

  float x, y;  // logical coordinates in the window
  long left_down, middle_down, right_down;
  long control_down, shift_down, alt_down, meta_down;
};

// key_code: a character below 256, or a toolkit key code from 303 on.
// The toolkit reports Alt in meta_down; alt_down stays 0.
class nyKeyEvent : public nyEvent {
 public:
  explicit nyKeyEvent(int type);
  virtual int ControlDown() { return control_down; }
  virtual int AltDown() { return alt_down; }
  virtual int MetaDown() { return meta_down; }
  virtual int ShiftDown() { return shift_down; }
  virtual long KeyCode() { return key_code; }
  virtual void Position(float *out_x, float *out_y);

  float x, y;  // the mouse position relative to the window
  long key_code;
  long control_down, shift_down, alt_down, meta_down;
};

#endif
