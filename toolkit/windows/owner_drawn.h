// The owner-drawn control library: the window classes "QuibButton" (push
// button), "QuibCheck" (check box, radio toggle, bitmap toggle), "QuibCont"
// (auto-repeat button), "QuibStatic" (text, bitmap or frame) and
// "QuibDialog", drawn with pens and brushes made from the system colours.
// The classes know nothing of the toolkit's objects: they talk to their
// parents by WM_COMMAND and are driven by the messages below.
#ifndef TOOLKIT_WINDOWS_OWNER_DRAWN_H
#define TOOLKIT_WINDOWS_OWNER_DRAWN_H

#include <windows.h>

enum {
  // Answers the class kind: "QuibButton" 0, "QuibStatic" 1, "QuibCheck" 2, "QuibCont" 3.
  QUIB_GET_KIND = WM_USER + 257,
  // wParam: size (low byte 0xFF: from the bitmap's dimension, else width in
  // the low byte and height in the next), lParam: the bitmap or 0.
  QUIB_SET_BITMAP = WM_USER + 258,
  QUIB_GET_CHECK = WM_USER + 259,
  QUIB_SET_CHECK = WM_USER + 260,
};

// Notification codes sent to the parent in the high word of wParam.
enum { QUIB_CLICKED = 0, QUIB_RELEASED = 3 };

// Style bits.
enum {
  QUIB_KIND_MASK = 0x0F,
  QUIB_NO_DOUBLE_CLICK = 0x10,  // buttons
  QUIB_RIGHT_BUTTON = 0x20,     // buttons
  QUIB_CHECK_RIGHT_BUTTON = 0x10,
  QUIB_CHECK_CHECKED = 0x20,
  QUIB_CHECK_RADIO = 0x40,
  QUIB_CHECK_BITMAP_FACE = 0x80,
};

// Builds the pens and brushes, registers the five classes and makes the
// disabled pattern; 1, or 0 when a class cannot be registered.
int quibInit(HINSTANCE instance);
// Deletes the pattern, pens and brushes.
void quibExit();
// Rebuilds the pens, brushes and colours from the current system colours
// when these changed since they were made: once for a change that every
// window hears of.
void quibRebuildColours();

#endif
