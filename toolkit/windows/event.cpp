// Event records and the button predicates of mouse events.
#include "toolkit/windows/event.h"

nyEvent::nyEvent() : nyObject(false)
{
  reserved = 0;
  event_type = 0;
  event_class = 0;
  time_stamp = 0;
}

nyEvent::~nyEvent() {}

nyCommandEvent::nyCommandEvent(int type)
{
  event_type = (short)type;
  event_class = nyEVENT_CLASS_COMMAND;
}

nyPopupEvent::nyPopupEvent() : nyCommandEvent(nyEVENT_MENU)
{
  type_number = nyTYPE_POPUP_EVENT;
  menu_id = 0;
}

nyScrollEvent::nyScrollEvent()
{
  position = 0;
  scroll_type = nyEVENT_SCROLL_THUMBTRACK;
  direction = nyHORIZONTAL;
}

nyMouseEvent::nyMouseEvent(int type)
{
  event_type = (short)type;
  event_class = nyEVENT_CLASS_MOUSE;
  x = y = 0;
  left_down = middle_down = right_down = 0;
  control_down = shift_down = alt_down = meta_down = 0;
}

int nyMouseEvent::ButtonDown(int button)
{
  switch (button) {
  case nyBUTTON_ANY: return LeftDown() || MiddleDown() || RightDown();
  case nyBUTTON_LEFT: return LeftDown();
  case nyBUTTON_MIDDLE: return MiddleDown();
  case nyBUTTON_RIGHT: return RightDown();
  default: return 0;
  }
}

int nyMouseEvent::ButtonDClick(int button)
{
  switch (button) {
  case nyBUTTON_ANY: return LeftDClick() || MiddleDClick() || RightDClick();
  case nyBUTTON_LEFT: return LeftDClick();
  case nyBUTTON_MIDDLE: return MiddleDClick();
  case nyBUTTON_RIGHT: return RightDClick();
  default: return 0;
  }
}

int nyMouseEvent::ButtonUp(int button)
{
  switch (button) {
  case nyBUTTON_ANY: return LeftUp() || MiddleUp() || RightUp();
  case nyBUTTON_LEFT: return LeftUp();
  case nyBUTTON_MIDDLE: return MiddleUp();
  case nyBUTTON_RIGHT: return RightUp();
  default: return 0;
  }
}

int nyMouseEvent::Button(int button)
{
  return ButtonDown(button) || ButtonUp(button) || ButtonDClick(button);
}

int nyMouseEvent::ButtonIsDown(int button)
{
  switch (button) {
  case nyBUTTON_ANY: return LeftIsDown() || MiddleIsDown() || RightIsDown();
  case nyBUTTON_LEFT: return LeftIsDown();
  case nyBUTTON_MIDDLE: return MiddleIsDown();
  case nyBUTTON_RIGHT: return RightIsDown();
  default: return 0;
  }
}

int nyMouseEvent::Dragging()
{
  return Moving() && (left_down || middle_down || right_down);
}

void nyMouseEvent::Position(float *out_x, float *out_y)
{
  if (out_x) *out_x = x;
  if (out_y) *out_y = y;
}

nyKeyEvent::nyKeyEvent(int type)
{
  event_type = (short)type;
  event_class = nyEVENT_CLASS_KEY;
  x = y = 0;
  key_code = 0;
  control_down = shift_down = alt_down = meta_down = 0;
}

void nyKeyEvent::Position(float *out_x, float *out_y)
{
  if (out_x) *out_x = x;
  if (out_y) *out_y = y;
}
