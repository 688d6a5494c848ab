// The PostScript drawing context: writes an Encapsulated PostScript file
// (EPSF-2.0) instead of drawing on a device. The header's bounding box
// and page count are placeholders patched in place when the document ends.
//
// Coordinates: a user point (x, y) is written as x * scale x + origin x
// and page height - (y * scale y + origin y); the bounding box is kept in
// the unflipped device units x * scale x + origin x, y * scale y + origin y.
#ifndef TOOLKIT_DRAW_POSTSCRIPT_DC_H
#define TOOLKIT_DRAW_POSTSCRIPT_DC_H

#include <stdio.h>

#include "toolkit/draw/dc.h"

class nyWindowBase;
class nyMemoryDC;

// The font metrics are shared by every PostScript context; this forgets
// them and whether the missing-metrics warning was shown, as at start.
void nyResetPostScriptMetrics();

// An output file being written. Any failed write is remembered.
class nyPSStream : public nyObject {
 public:
  FILE *file;
  int pending_width = 0;  // 0: none; else the next integer has that many digits
  int failed = 0;

  explicit nyPSStream(FILE *file);
  ~nyPSStream() override;  // closes the file

  void Out(const char *text);
  void Out(char c);
  // Integral values as integers, others with "%f"; never "inf" or "nan".
  void Number(double value);
  void Integer(long value);
  // A colour byte as a fraction of 255.
  void Component(unsigned char byte);
  // The three components and " setrgbcolor".
  void SetRGBColour(unsigned char r, unsigned char g, unsigned char b);
  // Closes the file; 0 when anything failed.
  int Close();
};

class nyPostScriptDC : public nyDC {
 public:
  nyPSStream *stream = nullptr;
  char *file_name = nullptr;
  int interactive;
  int mode = 1;
  char *printer_command = nullptr, *preview_command = nullptr, *printer_options = nullptr;
  int level2 = 1;
  char *afm_path = nullptr;
  float page_width = 1, page_height = 1;  // after landscape, margins and scaling
  float translation_x = 0, translation_y = 0;
  float scaling_x = 1, scaling_y = 1;
  float margin_x = 0, margin_y = 0;
  int landscape = 0;
  int colour = 1;                                               // 0: black and white output
  int current_red = -1, current_green = -1, current_blue = -1;  // -1: none written
  enum { kFontDirty = 1, kColourDirty = 2 };
  int dirty = 0;
  int page_number = 0;
  char *title = nullptr;
  // The pen whose dash is in force in the output; null after anything
  // that resets the dash (a page start, a restored graphics state).
  nyPen *dash_pen = nullptr;
  long header_position = 0;
  // Whether a "gsave" of the clipping is open in the output.
  int clip_saved = 0;
  // Set when the output could not be written completely.
  int write_failed = 0;
  // The font chosen last and the one last written (Part of the text side).
  char *pending_font_name = nullptr;
  double pending_font_size = 0;
  char *written_font_name = nullptr;
  double written_font_size = 0;

  // Not ok when the user refused the settings or the file name.
  nyPostScriptDC(int interactive, nyWindowBase *parent);
  ~nyPostScriptDC() override;

  int StartDoc(const char *title) override;
  void EndDoc() override;
  void StartPage() override;
  void EndPage() override;
  void SetPen(nyPen *pen) override;
  void SetBrush(nyBrush *brush) override;
  void SetBackground(nyColour *colour) override;
  void SetTextForeground(nyColour *colour) override;
  void SetTextBackground(nyColour *colour) override;
  void SetTextMode(int mode) override;
  void SetClippingRegion(nyRegion *region) override;
  void SetClippingRect(float x, float y, float w, float h) override;

  void FloodFill(float x, float y, nyColour *colour, int style) override;
  int GetPixel(float x, float y, nyColour *colour_out) override;
  void DrawLine(float x1, float y1, float x2, float y2) override;
  void DrawLine(int x1, int y1, int x2, int y2) override;
  using nyDC::DrawPoint;
  void DrawPoint(float x, float y) override;
  using nyDC::DrawLines;
  void DrawLines(int n, nyIntPoint *points, int dx, int dy) override;
  void DrawLines(int n, nyPoint *points, float dx, float dy) override;
  using nyDC::DrawPolygon;
  void DrawPolygon(int n, nyPoint *points, float dx, float dy, int fill) override;
  void DrawRectangle(float x, float y, float w, float h) override;
  void DrawRoundedRectangle(float x, float y, float w, float h, float radius) override;
  void DrawEllipse(float x, float y, float w, float h) override;
  void DrawArc(float x, float y, float w, float h, float start, float end) override;
  using nyDC::DrawSpline;
  void DrawSpline(float x1, float y1, float x2, float y2, float x3, float y3) override;
  void DrawCrossHair(float x, float y) override;
  void Clear() override;
  void TryColor(nyColour *colour, nyColour *colour_out) override;
  void SetMapMode(int mode) override;
  void SetScale(float x, float y) override;
  void SetLogicalOrigin(float x, float y) override;
  void SetOrigin(float x, float y) override;
  void SetColourMap(nyColourMap *map) override;
  int CheckOk() override;
  int IsCapable() override;
  void GetSize(float *w, float *h) override;
  void GetSizeMM(float *w, float *h) override;

  float DeviceToLogicalX(int x) override;
  float DeviceToLogicalY(int y) override;
  float DeviceToLogicalXRel(int x) override;
  float DeviceToLogicalYRel(int y) override;
  int LogicalToDeviceX(float x) override;
  int LogicalToDeviceY(float y) override;
  int LogicalToDeviceXRel(float x) override;
  int LogicalToDeviceYRel(float y) override;
  float LogicalToDeviceXFloat(float x) override;
  float LogicalToDeviceYFloat(float y) override;
  float LogicalToDeviceXRelFloat(float x) override;
  float LogicalToDeviceYRelFloat(float y) override;

  // Text, fonts and images.
  void SetFont(nyFont *font) override;
  void DrawText(const char *text, float x, float y, int combine, int offset) override;
  void GetTextExtent(const char *text, float *w, float *h, float *descent, float *leading, nyFont *font, int combine,
                     int offset) override;
  float GetCharHeight() override;
  float GetCharWidth() override;
  int Blit(float x, float y, float w, float h, nyBitmap *bitmap, float source_x, float source_y, int style,
           nyColour *colour) override;
  void WriteImage(float x, float y, float w, float h, nyDC *source, float source_x, float source_y, int style,
                  nyColour *colour);
  void WritePattern(nyPSStream *out, nyBitmap *stipple, int style, nyColour *colour);

 protected:
  float ScaleX() const { return user_scale_x * logical_scale_x; }
  float ScaleY() const { return user_scale_y * logical_scale_y; }
  // A user point written as two numbers and an operator ("moveto", ...).
  void Point(float x, float y, const char *op);
  // A device point (already mapped) likewise.
  void DevicePoint(double x, double y, const char *op);
  // Widens the bounding box by a user point.
  void Widen(float x, float y);
  // Writes a colour through the cache; in black and white, colours other
  // than pure white (pen, text) or pure black (brush) become black or white.
  void WriteColour(const nyColour *c, bool keep_black);
  bool Fills();
  bool Strokes();
  void WriteClip();
  void ForgetGraphicsState();
  void Finish(const char *text);
};

#endif
