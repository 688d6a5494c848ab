// The portable drawing context: the state every context keeps (origins,
// scales, map mode, bounding box of what was drawn, pen, brush, font,
// colours, text mode) and the operations that need no device: splines, the
// list forms of lines and polygons, the bounding box and the accessors.
#ifndef TOOLKIT_DRAW_DC_BASE_H
#define TOOLKIT_DRAW_DC_BASE_H

#include "toolkit/draw/object.h"

class nyBitmap;
class nyBrush;
class nyColour;
class nyColourMap;
class nyFont;
class nyList;
class nyPen;
class nyPoint;
class nyIntPoint;
class nyRegion;

// Text modes.
enum { nyTEXT_SOLID = 97, nyTEXT_TRANSPARENT = 107 };

// The virtual operations stand in their slot order: the class bindings and
// the PostScript context rely on it. Coordinates are logical.
class nyDCBase : public nyObject {
 public:
  int flag_a = 1;
  int ok = 1;
  nyRegion *clipping = nullptr;  // owned; null: no clipping
  float logical_origin_x = 0, logical_origin_y = 0;
  float device_origin_x = 0, device_origin_y = 0;
  float logical_scale_x = 1, logical_scale_y = 1;  // from the map mode
  float user_scale_x = 1, user_scale_y = 1;        // from SetScale
  int map_mode = 1;
  // Invariant: after any drawing, min <= max on each axis unless a NaN was
  // reported (see CalcBoundingBox); all 0 before the first drawing.
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  int text_mode = nyTEXT_TRANSPARENT;
  nyPen *pen = nullptr;      // not owned; its lock count is raised while set
  nyBrush *brush = nullptr;  // likewise
  nyColour *background;      // the three colours are owned
  nyColour *text_foreground;
  nyColour *text_background;
  nyFont *font = nullptr;  // not owned
  int flag_b = 1;
  int screen_font = 1;  // 1: fonts sized for the screen, 0: for a printer
  float system_scale_x = 1, system_scale_y = 1;

  nyDCBase();
  ~nyDCBase() override;

  virtual void SetFlagB(int flag);
  virtual void BeginDrawing();
  virtual void EndDrawing();
  virtual void FloodFill(float x, float y, nyColour *colour, int style) = 0;
  virtual int GetPixel(float x, float y, nyColour *colour_out) = 0;
  virtual void DrawLine(float x1, float y1, float x2, float y2) = 0;
  virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
  virtual void DrawCrossHair(float x, float y) = 0;
  virtual void DrawArc(float x, float y, float w, float h, float start, float end) = 0;
  virtual void DrawPoint(nyPoint *point);
  virtual void DrawPoint(float x, float y) = 0;
  virtual void DrawLines(nyList *points, float dx, float dy);
  virtual void DrawLines(int n, nyIntPoint *points, int dx, int dy) = 0;
  virtual void DrawLines(int n, nyPoint *points, float dx, float dy) = 0;
  virtual void DrawPolygon(nyList *points, float dx, float dy, int fill);
  virtual void DrawPolygon(int n, nyPoint *points, float dx, float dy, int fill) = 0;
  virtual void DrawRectangle(float x, float y, float w, float h) = 0;
  virtual void DrawRoundedRectangle(float x, float y, float w, float h, float radius) = 0;
  virtual void DrawEllipse(float x, float y, float w, float h) = 0;
  virtual void DrawSpline(int n, nyPoint *points);
  virtual void DrawSpline(nyList *points);
  virtual void DrawSpline(float x1, float y1, float x2, float y2, float x3, float y3);
  virtual void DrawText(const char *text, float x, float y, int combine, int offset) = 0;
  virtual void Clear() = 0;
  virtual int StartDoc(const char *message) = 0;
  virtual void EndDoc() = 0;
  virtual void StartPage() = 0;
  virtual void EndPage() = 0;
  virtual void SetFont(nyFont *font) = 0;
  virtual void SetPen(nyPen *pen) = 0;
  virtual void SetBrush(nyBrush *brush) = 0;
  virtual void SetBackground(nyColour *colour) = 0;
  virtual void SetTextForeground(nyColour *colour);
  virtual void SetTextBackground(nyColour *colour);
  virtual void SetTextMode(int mode);
  virtual void SetClippingRect(float x, float y, float w, float h) = 0;
  virtual nyRegion *GetClippingRegion() = 0;
  virtual void SetClippingRegion(nyRegion *region) = 0;
  virtual void SetColourMap(nyColourMap *map);
  virtual float GetCharHeight() = 0;
  virtual float GetCharWidth() = 0;
  virtual void GetTextExtent(const char *text, float *w, float *h, float *descent, float *space, nyFont *font,
                             int combine, int offset) = 0;
  virtual int IsOk();
  virtual int CheckOk() = 0;
  virtual int IsCapable() = 0;
  virtual void SetMapMode(int mode) = 0;
  virtual int GetMapMode();
  virtual nyColour *GetBackground();
  virtual nyBrush *GetBrush();
  virtual nyFont *GetFont();
  virtual nyPen *GetPen();
  virtual nyColour *GetTextBackground();
  virtual nyColour *GetTextForeground();
  virtual void SetLogicalOrigin(float x, float y);
  virtual void SetOrigin(float x, float y);
  virtual void SetLogicalScale(float x, float y);
  virtual void SetScale(float x, float y) = 0;
  virtual float DeviceToLogicalX(int x) = 0;
  virtual float DeviceToLogicalY(int y) = 0;
  virtual float DeviceToLogicalXRel(int x) = 0;
  virtual float DeviceToLogicalYRel(int y) = 0;
  virtual int LogicalToDeviceX(float x) = 0;
  virtual int LogicalToDeviceY(float y) = 0;
  virtual int LogicalToDeviceXRel(float x) = 0;
  virtual int LogicalToDeviceYRel(float y) = 0;
  virtual float LogicalToDeviceXFloat(float x) = 0;
  virtual float LogicalToDeviceYFloat(float y) = 0;
  virtual float LogicalToDeviceXRelFloat(float x) = 0;
  virtual float LogicalToDeviceYRelFloat(float y) = 0;
  virtual void GetSize(float *w, float *h);
  virtual void GetSizeMM(float *w, float *h);
  virtual void CalcBoundingBox(float x, float y);
  virtual float MinX();
  virtual float MaxX();
  virtual float MinY();
  virtual float MaxY();
  virtual int Blit(float x, float y, float w, float h, nyBitmap *bitmap, float source_x, float source_y, int style,
                   nyColour *colour) = 0;
  virtual void SetFlagA(int flag);
  virtual int GetFlagA();
  virtual void TryColor(nyColour *colour, nyColour *colour_out);
};

#endif
