// Event records and the button predicates of mouse events.
#include "toolkit/windows/event.h"

// Builds the event records and answers questions about mouse buttons. Constructors start from
// nyEvent's zeroed fields and give their own fields neutral values, to be filled in by whoever
// makes the event; command, mouse and key events also set their class. The button predicates pick
// the answer for a button number through ForButton.
nyEvent::nyEvent() : nyObject(false) {
  reserved = 0;
  event_type = 0;
  event_class = 0;
  time_stamp = 0;
}

nyEvent::~nyEvent() {}

nyCommandEvent::nyCommandEvent(int type) {
  event_type = (short)type;
  event_class = nyEVENT_CLASS_COMMAND;
}

nyPopupEvent::nyPopupEvent() : nyCommandEvent(nyEVENT_MENU) {
  type_number = nyTYPE_POPUP_EVENT;
  menu_id = 0;
}

// Sets no event class, so a scroll event keeps the 0 from nyEvent.
nyScrollEvent::nyScrollEvent() {
  position = 0;
  scroll_type = nyEVENT_SCROLL_THUMBTRACK;
  direction = nyHORIZONTAL;
}

nyMouseEvent::nyMouseEvent(int type) {
  event_type = (short)type;
  event_class = nyEVENT_CLASS_MOUSE;
  x = y = 0;
  left_down = middle_down = right_down = 0;
  control_down = shift_down = alt_down = meta_down = 0;
}

// The answer for a button number: one of three, any of them for -1, and
// 0 for numbers that name no button.
static int ForButton(int button, int left, int middle, int right) {
  switch (button) {
    case nyBUTTON_ANY: return left || middle || right;
    case nyBUTTON_LEFT: return left;
    case nyBUTTON_MIDDLE: return middle;
    case nyBUTTON_RIGHT: return right;
    default: return 0;
  }
}

// For a right-button press, ButtonDown(-1) passes 0, 0, 1 to ForButton and answers 1;
// ButtonDown(2) answers 0.
int nyMouseEvent::ButtonDown(int button) { return ForButton(button, LeftDown(), MiddleDown(), RightDown()); }

int nyMouseEvent::ButtonDClick(int button) { return ForButton(button, LeftDClick(), MiddleDClick(), RightDClick()); }

int nyMouseEvent::ButtonUp(int button) { return ForButton(button, LeftUp(), MiddleUp(), RightUp()); }

int nyMouseEvent::Button(int button) { return ButtonDown(button) || ButtonUp(button) || ButtonDClick(button); }

// Reads the held-button flags, not the event type, so it can be true for a motion event.
int nyMouseEvent::ButtonIsDown(int button) { return ForButton(button, LeftIsDown(), MiddleIsDown(), RightIsDown()); }

// A press alone is not a drag: the event must be a motion with a button held.
int nyMouseEvent::Dragging() { return Moving() && (left_down || middle_down || right_down); }

void nyMouseEvent::Position(float *out_x, float *out_y) {
  if (out_x) *out_x = x;
  if (out_y) *out_y = y;
}

nyKeyEvent::nyKeyEvent(int type) {
  event_type = (short)type;
  event_class = nyEVENT_CLASS_KEY;
  x = y = 0;
  key_code = 0;
  control_down = shift_down = alt_down = meta_down = 0;
}

void nyKeyEvent::Position(float *out_x, float *out_y) {
  if (out_x) *out_x = x;
  if (out_y) *out_y = y;
}
