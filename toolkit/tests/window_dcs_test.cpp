/* Contexts on windows, the screen and printers. */
#include <windows.h>

#include <commdlg.h>
#include <string.h>

#include "toolkit/draw/brush.h"
#include "toolkit/draw/canvas_dc.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/drawing_lists.h"
#include "toolkit/draw/pen.h"
#include "toolkit/draw/printer_dc.h"
#include "toolkit/draw/stock.h"
#include "toolkit/tests/draw_fixture.h"
#include "toolkit/tests/recording_window.h"
#include "toolkit/windows/window_base.h"


TEST_F(DrawTest, CanvasContextsDrawOnTheirWindowMovedByTheScrollPosition) {
  RecordingWindow *frame = new RecordingWindow(1, nullptr, nyTYPE_FRAME, 0, 0, 300, 250);
  RecordingWindow *window = new RecordingWindow(2, frame, nyTYPE_CANVAS, 10, 10, 200, 150);
  PumpMessages();
  nyNativeWindow *native_window = window->GetNativeWindow();
  ASSERT_NE(nullptr, native_window);
  nyCanvasDC *canvas = new nyCanvasDC(window);
  ASSERT_TRUE(canvas->IsOk());
  EXPECT_EQ(27, canvas->type_number);
  EXPECT_EQ(window, canvas->GetCanvas());
  RECT client;
  GetClientRect(window->GetHWND(), &client);
  float w, h;
  canvas->GetSize(&w, &h);
  EXPECT_EQ(client.right, w);
  EXPECT_EQ(client.bottom, h);

  /* The pixels are read from a DIB drawn in the window context's place,
     so that other windows on the screen cannot spoil them. */
  HDC window_dc = canvas->native;
  MemoryCanvas target(client.right, client.bottom);
  canvas->native = target.dc;
  canvas->SetBackground(new nyColour(0, 90, 0));
  canvas->Clear();
  EXPECT_EQ(rgb(0, 90, 0), target.Pixel(5, 5));
  EXPECT_EQ(rgb(0, 90, 0), target.Pixel(client.right - 1, client.bottom - 1));
  /* The window takes the colour and its listed solid brush as its own
     background. */
  nyBrush *listed = nyStock.brush_list->FindOrCreateBrush(new nyColour(0, 90, 0), nySOLID);
  EXPECT_EQ(listed->GetNativeBrush(), native_window->background_brush);
  EXPECT_EQ(RGB(0, 90, 0), native_window->background_colour);

  /* Scrolled by 3 units of 10 pixels: logical 35 lands on 5. */
  nyPen *red = new nyPen(new nyColour(200, 0, 0), 0, nySOLID);
  canvas->SetPen(red);
  native_window->auto_scroll = 1;
  native_window->pixels_per_unit_x = 10;
  native_window->position_x = 3;
  canvas->DrawPoint(35.0f, 7.0f);
  GdiFlush();
  EXPECT_EQ(rgb(200, 0, 0), target.Pixel(5, 7));
  EXPECT_EQ(rgb(0, 90, 0), target.Pixel(35, 7));

  /* The canvas conversion truncates toward zero: -0.5 lands on 0. */
  native_window->position_x = 0;
  canvas->DrawPoint(-0.5f, 9.0f);
  GdiFlush();
  EXPECT_EQ(rgb(200, 0, 0), target.Pixel(0, 9));

  nyColour *nearest = new nyColour();
  canvas->TryColor(new nyColour(10, 20, 30), nearest);
  EXPECT_TRUE(nearest->Ok());

  /* The context gives the window's context back and deletes nothing. */
  canvas->SetPen(nyStock.black_pen);
  canvas->native = window_dc;
  canvas->DrawLine(0.0f, 0.0f, 3.0f, 0.0f);
  delete canvas;
  EXPECT_NE(0u, GetObjectType(window_dc));
  nyCanvasDC *again = new nyCanvasDC(window);
  EXPECT_TRUE(again->IsOk());
  delete again;
  delete frame;
}

TEST_F(DrawTest, ScreenAndPrinterContexts) {
  nyScreenDC *screen = new nyScreenDC();
  EXPECT_TRUE(screen->IsOk());
  float w, h;
  screen->GetSizeMM(&w, &h);
  EXPECT_GT(w, 0);
  screen->GetSize(&w, &h); /* the canvas context's size: no canvas */
  EXPECT_EQ(0, w);
  EXPECT_EQ(1, screen->StartDoc("not a printer"));
  delete screen;

  /* The display as the platform reports it. */
  HDC desktop = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(desktop, PLANES) * GetDeviceCaps(desktop, BITSPIXEL), nyDisplayDepth());
  int dw = 0, dh = 0;
  nyDisplaySize(&dw, &dh);
  EXPECT_GT(dw, 0);
  EXPECT_LE(dw, GetDeviceCaps(desktop, HORZRES));
  EXPECT_LE(dh, GetDeviceCaps(desktop, VERTRES));
  EXPECT_EQ(1, nyColourDisplay()); /* a 24-bit display */
  ReleaseDC(nullptr, desktop);

  /* A printer context around a native context made elsewhere: points. */
  HDC reference = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  nyPrinterDC *wrapped = new nyPrinterDC(reference);
  EXPECT_TRUE(wrapped->IsOk());
  EXPECT_EQ(29, wrapped->type_number);
  EXPECT_EQ(0, wrapped->screen_font);
  EXPECT_EQ(7, wrapped->GetMapMode());
  float ppmm = GetDeviceCaps(reference, LOGPIXELSX) * 0.0393700787f;
  EXPECT_NEAR(ppmm * 0.35277777f, wrapped->logical_scale_x, 1e-4);
  EXPECT_EQ(nyStock.black_brush, wrapped->GetBrush());
  EXPECT_EQ(nyStock.black_pen, wrapped->GetPen());
  wrapped->native = nullptr; /* the metafile goes its own way */
  DeleteEnhMetaFile(CloseEnhMetaFile(reference));
  delete wrapped;

  /* Without an output name the default printer is asked for; when the
     platform has none, the context is not ok and draws nothing. */
  PRINTDLGA ask;
  memset(&ask, 0, sizeof ask);
  ask.lStructSize = sizeof ask;
  ask.Flags = PD_RETURNDEFAULT;
  BOOL has_default = PrintDlgA(&ask);
  if (ask.hDevMode) GlobalFree(ask.hDevMode);
  if (ask.hDevNames) GlobalFree(ask.hDevNames);
  nyPrinterDC *printer = new nyPrinterDC(nullptr, "WINSPOOL", "No Such Printer", nullptr, 0);
  EXPECT_EQ(has_default ? 1 : 0, printer->IsOk());
  EXPECT_EQ(0, printer->screen_font);
  if (!printer->IsOk()) {
    printer->DrawLine(0.0f, 0.0f, 10.0f, 10.0f);
    EXPECT_EQ(0, printer->StartDoc("nothing"));
  }
  delete printer;
}
