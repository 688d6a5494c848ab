// Event records: the button predicates of mouse events and the defaults.
#include <gtest/gtest.h>

#include "toolkit/windows/event.h"

namespace {

// Checks the mouse button predicates against a table, and the values that new event records start
// with. A row holds an event type, the buttons held, the button asked about and the six expected
// answers; the first test builds an event from it and asks all six predicates. Some answers follow
// the event type and others the held flags, so the rows mix the two.
struct ButtonCase {
  int type;
  long left, middle, right;  // buttons held
  int button;                // asked about
  // Dragging takes no button, so the last column rests on type and held flags alone: motion with
  // the left button held gives 1, entering with the middle one held gives 0.
  int down, up, dclick, any, is_down, dragging;
};

// down = ButtonDown, up = ButtonUp, dclick = ButtonDClick, any = Button,
// is_down = ButtonIsDown for the button asked about.
const ButtonCase kButtonCases[] = {
    {nyEVENT_LEFT_DOWN, 1, 0, 0, nyBUTTON_LEFT, 1, 0, 0, 1, 1, 0},
    {nyEVENT_LEFT_DOWN, 1, 0, 0, nyBUTTON_RIGHT, 0, 0, 0, 0, 0, 0},
    {nyEVENT_LEFT_DOWN, 1, 0, 0, nyBUTTON_ANY, 1, 0, 0, 1, 1, 0},
    {nyEVENT_MIDDLE_UP, 0, 0, 0, nyBUTTON_MIDDLE, 0, 1, 0, 1, 0, 0},
    {nyEVENT_RIGHT_DCLICK, 0, 0, 1, nyBUTTON_ANY, 0, 0, 1, 1, 1, 0},
    {nyEVENT_RIGHT_DCLICK, 0, 0, 1, nyBUTTON_RIGHT, 0, 0, 1, 1, 1, 0},
    {nyEVENT_MOTION, 1, 0, 0, nyBUTTON_LEFT, 0, 0, 0, 0, 1, 1},
    {nyEVENT_MOTION, 0, 0, 0, nyBUTTON_ANY, 0, 0, 0, 0, 0, 0},
    {nyEVENT_ENTER, 0, 1, 0, nyBUTTON_ANY, 0, 0, 0, 0, 1, 0},
    // Button numbers other than -1 to 3 are never true.
    {nyEVENT_LEFT_DOWN, 1, 1, 1, 4, 0, 0, 0, 0, 0, 0},
    {nyEVENT_LEFT_UP, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
};

TEST(MouseEvent, ButtonPredicates) {
  for (const ButtonCase &c : kButtonCases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " button " << c.button);
    nyMouseEvent *e = new nyMouseEvent(c.type);
    e->left_down = c.left;
    e->middle_down = c.middle;
    e->right_down = c.right;
    // The predicates may answer with any nonzero value; comparing with 0 first turns that into the
    // 1 used in the table.
    EXPECT_EQ(c.down, e->ButtonDown(c.button) != 0);
    EXPECT_EQ(c.up, e->ButtonUp(c.button) != 0);
    EXPECT_EQ(c.dclick, e->ButtonDClick(c.button) != 0);
    EXPECT_EQ(c.any, e->Button(c.button) != 0);
    EXPECT_EQ(c.is_down, e->ButtonIsDown(c.button) != 0);
    EXPECT_EQ(c.dragging, e->Dragging() != 0);
  }
}

TEST(MouseEvent, ClassesAndDefaults) {
  nyMouseEvent *m = new nyMouseEvent(nyEVENT_LEAVE);
  EXPECT_EQ(nyEVENT_CLASS_MOUSE, m->event_class);
  EXPECT_TRUE(m->Leaving());
  EXPECT_FALSE(m->Entering());
  EXPECT_EQ(0, m->control_down + m->shift_down + m->alt_down + m->meta_down);

  nyKeyEvent *k = new nyKeyEvent(nyEVENT_CHAR);
  EXPECT_EQ(nyEVENT_CLASS_KEY, k->event_class);
  EXPECT_EQ(0, k->KeyCode());

  nyScrollEvent *s = new nyScrollEvent();
  EXPECT_EQ(nyEVENT_SCROLL_THUMBTRACK, s->scroll_type);
  EXPECT_EQ(nyHORIZONTAL, s->direction);
  // Unlike the mouse, key and command events here, a scroll event starts with class 0.
  EXPECT_EQ(0, s->event_class);

  nyCommandEvent *c = new nyCommandEvent(nyEVENT_BUTTON);
  EXPECT_EQ(nyEVENT_CLASS_COMMAND, c->event_class);
  EXPECT_EQ(0, c->type_number);

  nyPopupEvent *p = new nyPopupEvent();
  // A popup event carries the menu event type; its type_number is what tells it apart.
  EXPECT_EQ(nyEVENT_MENU, p->event_type);
  EXPECT_EQ(nyTYPE_POPUP_EVENT, p->type_number);
  EXPECT_EQ(0, p->menu_id);
  // The setter also returns the stamp, so both the result and the field are checked.
  EXPECT_EQ(1234, p->SetTimeStamp(1234));
  EXPECT_EQ(1234, p->time_stamp);
}

}  // namespace
