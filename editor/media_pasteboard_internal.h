/* What the pasteboard's files share among themselves: the drawing objects
   made by the first pasteboard and kept for the program's life. */
#ifndef EDITOR_MEDIA_PASTEBOARD_INTERNAL_H
#define EDITOR_MEDIA_PASTEBOARD_INTERNAL_H

class nyBrush;
class nyCursor;
class nyPen;

struct nyPasteboardDrawing {
  nyBrush *handle_brush;  // black, exclusive-or: the selection handles
  nyBrush *white_brush;   // the background
  nyPen *clear_pen;       // black, transparent
  nyBrush *clear_brush;   // black, transparent
  nyPen *band_pen;        // black, exclusive-or dots: the rubber band
};

/* The shared objects, made (and registered as a root) on first use. */
nyPasteboardDrawing *nyThePasteboardDrawing();

#endif
