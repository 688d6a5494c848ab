/* What the text editor owes its view: the range of positions and the box
   of editor coordinates to draw again (empty while the display flags say
   so), a whole redraw, the scroll that waits for the next layout, the
   flashed range and the view origin last drawn at. */
#ifndef EDITOR_EDIT_REDRAW_H
#define EDITOR_EDIT_REDRAW_H

class nySnip;
class nyTimer;

struct nyEditRedraw {
  int refresh_start, refresh_end;  // an end of -1 reaches the end of the text
  float refresh_left, refresh_top, refresh_right, refresh_bottom;
  bool refresh_all;
  int delayed_scroll_start, delayed_scroll_end, delayed_scroll_bias;
  nySnip *delayed_scroll_snip;
  float delayed_scroll_x, delayed_scroll_y, delayed_scroll_w, delayed_scroll_h;
  int flash_start, flash_end;
  bool flash_at_eol, flash_scroll, flash_ending;
  nyTimer *flash_timer;  // while a timed flash runs
  float last_view_x, last_view_y;

  /* The pending range grown to hold start .. end. */
  void widen_range(int start, int end) {
    if (start < refresh_start) refresh_start = start;
    if (refresh_end != -1 && (end == -1 || end > refresh_end)) refresh_end = end;
  }
  /* The pending box grown to hold the box. */
  void widen_box(float left, float top, float right, float bottom) {
    if (left < refresh_left) refresh_left = left;
    if (top < refresh_top) refresh_top = top;
    if (right > refresh_right) refresh_right = right;
    if (bottom > refresh_bottom) refresh_bottom = bottom;
  }
};

#endif
