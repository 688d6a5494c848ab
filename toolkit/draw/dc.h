// The Win32 drawing context: the operations of the portable context on a
// native device context.
//
// Three rules hold for every primitive:
// - the native context is obtained and released around each operation (a
//   context without one of its own borrows its canvas window's);
// - a context keeps the native pen and brush it last drew with selected
//   (the null ones where a call needs none), so that a run of drawing calls
//   selects nothing; a pen or brush about to delete its native object has
//   every context that holds it select the null one first (nyNativeUsers);
// - the logical coordinate system (origins, map mode, scales) is handed to
//   the platform as an anisotropic mapping, so primitives pass logical
//   coordinates, rounded down. The mapping's extents are chosen so that
//   their ratio is the scale itself, at every scale.
#ifndef TOOLKIT_DRAW_DC_H
#define TOOLKIT_DRAW_DC_H

#include <windows.h>

#include "toolkit/draw/dc_base.h"
#include "toolkit/draw/weak_link.h"

class nyMemoryDC;
class nyDCSource;
class nyWindow;

class nyDC : public nyDCBase {
 public:
  nyDC();
  ~nyDC() override;

  void FloodFill(float x, float y, nyColour *colour, int style) override;
  int GetPixel(float x, float y, nyColour *colour_out) override;
  void DrawLine(float x1, float y1, float x2, float y2) override;
  void DrawLine(int x1, int y1, int x2, int y2) override;
  void DrawCrossHair(float x, float y) override;
  void DrawArc(float x, float y, float w, float h, float start, float end) override;
  using nyDCBase::DrawPoint;
  void DrawPoint(float x, float y) override;
  using nyDCBase::DrawLines;
  void DrawLines(int n, nyIntPoint *points, int dx, int dy) override;
  void DrawLines(int n, nyPoint *points, float dx, float dy) override;
  using nyDCBase::DrawPolygon;
  void DrawPolygon(int n, nyPoint *points, float dx, float dy, int fill) override;
  void DrawRectangle(float x, float y, float w, float h) override;
  void DrawRoundedRectangle(float x, float y, float w, float h, float radius) override;
  void DrawEllipse(float x, float y, float w, float h) override;
  void DrawText(const char *text, float x, float y, int combine, int offset) override;
  void Clear() override;
  int StartDoc(const char *message) override;
  void EndDoc() override;
  void StartPage() override;
  void EndPage() override;
  void SetFont(nyFont *font) override;
  void SetPen(nyPen *pen) override;
  void SetBrush(nyBrush *brush) override;
  void SetBackground(nyColour *colour) override;
  void SetTextMode(int mode) override;
  void SetClippingRect(float x, float y, float w, float h) override;
  nyRegion *GetClippingRegion() override;
  void SetClippingRegion(nyRegion *region) override;
  void SetColourMap(nyColourMap *map) override;
  float GetCharHeight() override;
  float GetCharWidth() override;
  void GetTextExtent(const char *text, float *w, float *h, float *descent, float *space, nyFont *font, int combine,
                     int offset) override;
  int CheckOk() override;
  int IsCapable() override;
  void SetMapMode(int mode) override;
  void SetLogicalOrigin(float x, float y) override;
  void SetOrigin(float x, float y) override;
  void SetScale(float x, float y) override;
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
  void GetSize(float *w, float *h) override;
  void GetSizeMM(float *w, float *h) override;
  int Blit(float x, float y, float w, float h, nyBitmap *bitmap, float source_x, float source_y, int style,
           nyColour *colour) override;

  // Blit in the opaque style without a colour; 0 while no blit has made
  // the shared blit context yet (the collector's display blits use it).
  int BlitOpaque(float x, float y, float w, float h, nyBitmap *bitmap, float source_x, float source_y);
  // The system scale, multiplied into every conversion.
  void SetSystemScale(float x, float y);

  HDC GetHDC() const { return native; }
  // A pen's or brush's native object is about to go: the null one in its place.
  void DropNativePen();
  void DropNativeBrush();

  enum { kRectangle, kRoundedRectangle, kEllipse };

  // The canvas window this context draws on, or null. The window's scroll
  // position moves the points drawn on it.
  nyWindow *GetCanvas() const { return static_cast<nyWindow *>(canvas.Get()); }
  // The same window as the source of its device context, or null.
  nyDCSource *Source() const;
  void SetSource(nyDCSource *source);
  nyWeakLink canvas;      // the window object; does not keep the window alive
  int source_offset = 0;  // from the window object's start to its source part
  nyBitmap *selected_bitmap = nullptr;
  char *output_file = nullptr;
  HDC native = nullptr;
  HDC background_cache_dc = nullptr;
  unsigned long background_cache_value = 0;
  int logical_function = -1;
  HBITMAP old_bitmap = nullptr;
  HPEN old_pen = nullptr;
  HBRUSH old_brush = nullptr;
  HFONT old_font = nullptr;
  HPALETTE old_palette = nullptr;
  int shared = 0;

 protected:
  // The GDI bracket. Acquire answers null when no native context can be had.
  HDC Acquire();
  void Release();
  // A logical point as native coordinates for GDI.
  POINT Native(float x, float y);
  // Sets the platform mapping from the origins and scales.
  void ApplyMapping();
  void SetLogicalFunction(HDC dc, int style);
  // The clipping region (or none) into the native context.
  void ApplyClip();
  // Selects the pen (and the null brush) or the brush (and the null pen)
  // for a call; answers false when there is none to draw with.
  // outline: the call would fill too, so the null brush goes in.
  bool BeginPen(HDC dc, bool outline = false);
  bool BeginBrush(HDC dc);
  // Select a native pen, brush or font unless it is selected already; a
  // null pen or brush selects the null one.
  void UsePen(HDC dc, nyPen *p);
  void UseBrush(HDC dc, nyBrush *b);
  void UseFont(HDC dc, nyFont *f);
  // Whether the brush fills by tiling its stipple instead.
  bool StippleFills();
  // Tiles the brush's stipple over a native region (device units), which
  // this call takes over.
  void StippleFill(HRGN shape);
  // A native region of the current path's shape; null when empty.
  HRGN PathRegion(HDC dc);
  void SelectInitialObjects(HDC dc);
  void DrawBox(int shape, float x, float y, float w, float h, int corner);

 private:
  // What is selected in the native context now.
  nyPen *selected_pen_ = nullptr;
  HPEN selected_pen_handle_ = nullptr;
  nyBrush *selected_brush_ = nullptr;
  HBRUSH selected_brush_handle_ = nullptr;
  HFONT selected_font_ = nullptr;
  float text_height_ = 0;  // of the selected font
  COLORREF text_colour_ = CLR_INVALID;
  int background_mode_ = 0;
  void ForgetSelections();
  HDC borrowed_ = nullptr;  // the canvas window's context while borrowed
  int borrow_depth_ = 0;
  bool replaced_pen_ = false;
  float Scale(bool vertical) const;
};

#endif
