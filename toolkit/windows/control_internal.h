// What the controls share: fonts sent to native windows, text measures,
// bitmap labels and the separate label window of labelled controls.
#ifndef TOOLKIT_WINDOWS_CONTROL_INTERNAL_H
#define TOOLKIT_WINDOWS_CONTROL_INTERNAL_H

#include <windows.h>

class nyBitmap;
class nyFont;
class nyItem;
class nyWindow;

// The fixed-length label style of labelled controls.
const long kFixedLengthLabel = 0x20000;
// Label texts read back are cut at this many characters.
const int kLabelReadLimit = 300;

struct TextMeasure {
  int width = 0, height = 0;            // of the text
  int char_width = 0, char_height = 0;  // average character width; height plus external leading
};

// The width a label window gives its measured text: the text's advance
// plus half an average character, since drawn glyphs may reach a pixel
// past their advance and would lose it at the window's edge.
inline int nyLabelWindowWidth(int text_width, int char_width) { return text_width + char_width / 2; }

// Sends the font's native font (for the window's context) with WM_SETFONT;
// nothing for a null font or one without a native font.
void nySendControlFont(HWND window, nyFont *font);
// Measures text (may be null) in the font, or without one in the font the
// window has.
TextMeasure nyMeasureText(HWND window, nyFont *font, const char *text);
// As nyMeasureText, with the width the text takes when the platform draws
// it: under Wine a text drawn without explicit advances can come out
// several pixels wider than the font's measures (for some sizes), and a
// control that draws its own text (check boxes, radio buttons) would cut
// its end off.
TextMeasure nyMeasureDrawnText(HWND window, nyFont *font, const char *text);
// A bitmap that may serve as a label: ok and not selected into a memory context.
bool nyUsableLabelBitmap(nyBitmap *bitmap);
// Paints a static control's one-line text at its measured positions; false
// (nothing painted) for another window or a text of several lines or tabs.
bool nyPaintStaticText(HWND window);
// Raises the bitmap's use mark, records its size as its dimension and
// gives it to an owner-drawn window.
void nyInstallLabelBitmap(HWND window, nyBitmap *bitmap);

// The label window of a labelled control: a "STATIC" child of the parent's
// native window with its own control id; null without a label. With the
// fixed-length style it first holds as many '0' as the label has characters.
HWND nyMakeLabelWindow(nyItem *item, const char *label, long style);
// Releases the label window and its control id; null afterwards.
void nyDestroyLabelWindow(HWND *label_window);
// Sets a label window's text and widens it to the text (+10), keeping its place.
void nySetLabelWindowText(nyItem *item, HWND label_window, const char *text);
// The label window's text in the scratch buffer, or null without one.
char *nyLabelWindowText(HWND label_window);
// The union of the windows' rectangles, in the parent's client coordinates.
RECT nyUnionOfWindows(nyItem *item, const HWND *windows, int count);
// Shows, hides, enables or disables the companion windows of a control
// (label window, value display); null ones are skipped.
void nyShowCompanions(const HWND *windows, int count, int show);
void nyEnableCompanions(const HWND *windows, int count, int enable);
// The window's text, any length: in the scratch buffer when it fits, else
// in fresh collector memory.
char *nyWholeText(HWND window, UINT length_message, UINT text_message, int position);
// Replaces an x or y of -1 by the item's current position; with
// nyKeepItemGeometry also a width and height both -1, unless both sizing
// flags ask for computed ones, by the current size.
void nyKeepItemPosition(nyWindow *item, int *x, int *y);
void nyKeepItemGeometry(nyWindow *item, int *x, int *y, int *width, int *height, int flags);
// Moves a window to a rectangle given in the parent's client coordinates.
void nyPlaceWindow(HWND window, int x, int y, int width, int height);

#endif
