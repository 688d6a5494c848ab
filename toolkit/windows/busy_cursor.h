/* The busy cursor: a nesting count kept in the current eventspace. While
   it is above 0 the window procedures keep showing the busy cursor. */
#ifndef TOOLKIT_WINDOWS_BUSY_CURSOR_H
#define TOOLKIT_WINDOWS_BUSY_CURSOR_H

class nyCursor;

/* Counts one more and shows the cursor at once (callers pass the stock
   hourglass). */
void nyBeginBusyCursor(nyCursor *cursor);
/* Counts one less; at the last one the window under the mouse gets its
   own cursor back. A count of 0 stays 0. */
void nyEndBusyCursor();
int nyIsBusy();

#endif
