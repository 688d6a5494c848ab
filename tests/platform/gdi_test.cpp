// The Win32 user interface and GDI as the toolkit uses them: a window class,
// a shown window painted on WM_PAINT through the message pump, memory DCs
// over DIB sections, and pixels read back with GetPixel and GetDIBits.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr COLORREF kBackground = RGB(200, 30, 40);
constexpr COLORREF kPatch = RGB(10, 120, 220);
// FillRect leaves out the right and bottom edges, so the patch covers x 20 to 59 and y 20 to 49.
// The probes in the window test depend on exactly these limits.
constexpr RECT kPatchRect = {20, 20, 60, 50};

// Both counters are written by painting_proc and read by the window test. g_paints goes up after
// EndPaint, so a raised count means that the drawing calls of that paint have been made.
int g_paints = 0;
int g_destroys = 0;

LRESULT CALLBACK painting_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
  case WM_PAINT: {
    PAINTSTRUCT ps;
    // BeginPaint also validates the update region. Without it the window would stay invalid and
    // WM_PAINT would come back without end.
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH back = CreateSolidBrush(kBackground);
    HBRUSH patch = CreateSolidBrush(kPatch);
    // The class has no background brush, so this fill is what gives the client area its colour. It
    // must come before the patch, which it would otherwise cover.
    FillRect(dc, &client, back);
    FillRect(dc, &kPatchRect, patch);
    DeleteObject(back);
    DeleteObject(patch);
    EndPaint(hwnd, &ps);
    ++g_paints;
    return 0;
  }
  case WM_DESTROY:
    ++g_destroys;
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// Dispatches queued messages until `done` holds or `ms` milliseconds pass.
template <class Pred> bool pump_until(Pred done, DWORD ms = 5000) {
  // The unsigned difference taken from this start stays right when the tick count wraps: a start
  // of 0xFFFFFFF0 and a present count of 0x10 give 32 ms.
  DWORD start = GetTickCount();
  while (!done()) {
    MSG msg;
    // Empties the queue before the condition and the time are looked at again. PM_REMOVE does not
    // take WM_PAINT away while the window is invalid, so this loop ends only if the window
    // procedure validates it.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Checked before the clock, so that a condition met by the last message counts even when the
    // time is already up.
    if (done()) break;
    if (GetTickCount() - start > ms) return false;
    // Sleeps until a message arrives, but at most 20 ms, so that the time limit is still noticed
    // when the queue stays quiet.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return true;
}

// A 32-bit top-down DIB section selected into a memory DC.
struct DibCanvas {
  int width, height;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  // The bitmap the DC held at first; null when the DC or the DIB section could not be made, which
  // tells the destructor that nothing was selected.
  HGDIOBJ old = nullptr;
  // Points into the DIB section's own memory: valid until the bitmap is deleted, and not to be
  // freed separately.
  uint32_t *bits = nullptr;

  DibCanvas(int w, int h) : width(w), height(h) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    // A negative height puts the top row first in memory. With 32 bits a pixel the rows need no
    // padding either, so pixel (x, y) is simply word y * width + x.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void **>(&bits), nullptr, 0);
    if (dc && bitmap) old = SelectObject(dc, bitmap);
  }
  ~DibCanvas() {
    // A bitmap cannot be deleted properly while it is selected into a DC, so the old one goes back
    // first, then the bitmap goes, then the DC.
    if (old) SelectObject(dc, old);
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
  }
  // Pixel in the DIB's memory, as a COLORREF.
  COLORREF at(int x, int y) const {
    // GDI may batch drawing calls; they must be carried out before the memory is read directly.
    GdiFlush();
    uint32_t p = bits[y * width + x];
    // The DIB word is 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so red and blue change places:
    // red is 0x00FF0000 in memory and 0x000000FF as returned.
    return RGB((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
  }
};

// Reads a bitmap's pixels with GetDIBits as 32-bit top-down rows.
std::vector<uint32_t> read_dib_bits(HDC dc, HBITMAP bitmap, int w, int h) {
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  // A pixel that GetDIBits left alone would come out as RGB(173, 190, 239), a colour no probe
  // expects.
  std::vector<uint32_t> out(size_t(w) * h, 0xdeadbeef);
  int rows = GetDIBits(dc, bitmap, 0, h, out.data(), &bi, DIB_RGB_COLORS);
  // An empty vector stands for failure, so callers check the size before they index.
  if (rows != h) out.clear();
  return out;
}

COLORREF as_colorref(uint32_t bgrx) {
  return RGB((bgrx >> 16) & 0xff, (bgrx >> 8) & 0xff, bgrx & 0xff);
}

struct Probe {
  int x, y;
  COLORREF colour;
};

TEST(Window, PaintsOnWmPaintAndReadsBack) {
  HINSTANCE inst = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = painting_proc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = L"platformPaintClass";
  ATOM atom = RegisterClassExW(&wc);
  ASSERT_NE(atom, 0) << "RegisterClassEx failed: " << GetLastError();

  // A second registration of the same class is refused.
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));

  // 320 by 240 is the outer size with frame and caption. The client area is smaller, so its size
  // is asked for below and must hold the fixed probes.
  HWND hwnd = CreateWindowExW(0, L"platformPaintClass", L"platform", WS_OVERLAPPEDWINDOW,
                              40, 40, 320, 240, nullptr, nullptr, inst, nullptr);
  ASSERT_NE(hwnd, nullptr) << "CreateWindowEx failed: " << GetLastError();
  ShowWindow(hwnd, SW_SHOW);
  ASSERT_TRUE(pump_until([] { return g_paints > 0; })) << "no WM_PAINT arrived";
  EXPECT_TRUE(IsWindowVisible(hwnd));

  RECT client;
  ASSERT_TRUE(GetClientRect(hwnd, &client));
  ASSERT_GE(client.right, 100);
  ASSERT_GE(client.bottom, 80);

  // The points sit on both sides of the patch's edges: (19, 30) is just left of it, (20, 20) its
  // first pixel, (59, 49) its last, (60, 30) just right and (40, 50) just below.
  const Probe probes[] = {
      {5, 5, kBackground},  {19, 30, kBackground}, {20, 20, kPatch},
      {59, 49, kPatch},     {60, 30, kBackground}, {40, 50, kBackground},
      {client.right - 1, client.bottom - 1, kBackground},
  };

  HDC wdc = GetDC(hwnd);
  ASSERT_NE(wdc, nullptr);
  for (const Probe &p : probes)
    EXPECT_EQ(GetPixel(wdc, p.x, p.y), p.colour) << "window pixel " << p.x << "," << p.y;

  // The same through a copy into a memory bitmap and GetDIBits.
  HDC mem = CreateCompatibleDC(wdc);
  // Made compatible with the window's DC, because a new memory DC holds a monochrome bitmap and
  // would yield another one.
  HBITMAP copy = CreateCompatibleBitmap(wdc, client.right, client.bottom);
  HGDIOBJ old = SelectObject(mem, copy);
  ASSERT_TRUE(BitBlt(mem, 0, 0, client.right, client.bottom, wdc, 0, 0, SRCCOPY));
  // GetDIBits requires that the bitmap is not selected into a DC.
  SelectObject(mem, old);
  std::vector<uint32_t> px = read_dib_bits(mem, copy, client.right, client.bottom);
  ASSERT_EQ(px.size(), size_t(client.right) * client.bottom);
  for (const Probe &p : probes)
    EXPECT_EQ(as_colorref(px[size_t(p.y) * client.right + p.x]), p.colour)
        << "copied pixel " << p.x << "," << p.y;
  DeleteObject(copy);
  DeleteDC(mem);
  ReleaseDC(hwnd, wdc);

  // An invalidated window is painted again through the queue.
  int before = g_paints;
  InvalidateRect(hwnd, nullptr, FALSE);
  EXPECT_TRUE(pump_until([&] { return g_paints > before; }));

  // DestroyWindow sends WM_DESTROY straight to the window procedure before it returns, so the
  // count can be checked without pumping.
  EXPECT_TRUE(DestroyWindow(hwnd));
  EXPECT_EQ(g_destroys, 1);
  EXPECT_FALSE(IsWindow(hwnd));
  // Succeeds only once no window of the class is left, so it has to follow DestroyWindow.
  EXPECT_TRUE(UnregisterClassW(L"platformPaintClass", inst));
}

TEST(MemoryDC, DrawsIntoDibSection) {
  DibCanvas c(64, 32);
  ASSERT_NE(c.bitmap, nullptr);
  ASSERT_NE(c.bits, nullptr);

  ASSERT_TRUE(PatBlt(c.dc, 0, 0, 64, 32, WHITENESS));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r = {4, 4, 12, 10};
  FillRect(c.dc, &r, red);
  DeleteObject(red);

  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ oldpen = SelectObject(c.dc, pen);
  MoveToEx(c.dc, 0, 20, nullptr);
  LineTo(c.dc, 40, 20);  // the end point is not drawn
  SelectObject(c.dc, oldpen);
  DeleteObject(pen);

  SetPixel(c.dc, 60, 5, RGB(0, 255, 0));

  // Besides the shapes themselves, the points just outside them are checked: the rectangle ends at
  // (11, 9), so (12, 9) and (11, 10) stay white, and the line ends at x = 39.
  const Probe probes[] = {
      {0, 0, RGB(255, 255, 255)}, {4, 4, RGB(255, 0, 0)},     {11, 9, RGB(255, 0, 0)},
      {12, 9, RGB(255, 255, 255)}, {11, 10, RGB(255, 255, 255)}, {0, 20, RGB(0, 0, 0)},
      {39, 20, RGB(0, 0, 0)},      {40, 20, RGB(255, 255, 255)}, {20, 19, RGB(255, 255, 255)},
      {20, 21, RGB(255, 255, 255)}, {60, 5, RGB(0, 255, 0)},      {63, 31, RGB(255, 255, 255)},
  };
  for (const Probe &p : probes) {
    EXPECT_EQ(GetPixel(c.dc, p.x, p.y), p.colour) << "GetPixel " << p.x << "," << p.y;
    EXPECT_EQ(c.at(p.x, p.y), p.colour) << "DIB memory " << p.x << "," << p.y;
  }

  // GetDIBits wants the bitmap out of the DC.
  SelectObject(c.dc, c.old);
  std::vector<uint32_t> px = read_dib_bits(c.dc, c.bitmap, 64, 32);
  // Selected again before the assertion, which may leave the test, so that the destructor finds
  // the canvas as the constructor left it.
  c.old = SelectObject(c.dc, c.bitmap);
  ASSERT_EQ(px.size(), 64u * 32u);
  for (const Probe &p : probes)
    EXPECT_EQ(as_colorref(px[p.y * 64 + p.x]), p.colour) << "GetDIBits " << p.x << "," << p.y;

  // Outside the bitmap there is no pixel.
  EXPECT_EQ(GetPixel(c.dc, 64, 0), CLR_INVALID);
}

TEST(MemoryDC, DrawsText) {
  DibCanvas c(120, 40);
  ASSERT_NE(c.bitmap, nullptr);
  PatBlt(c.dc, 0, 0, 120, 40, WHITENESS);
  // A negative height asks for a character height of 16 units, without the internal leading that a
  // positive cell height would include.
  HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_SWISS, L"Arial");
  ASSERT_NE(font, nullptr);
  HGDIOBJ oldfont = SelectObject(c.dc, font);
  SIZE ext = {};
  ASSERT_TRUE(GetTextExtentPoint32W(c.dc, L"Tolvin", 6, &ext));
  EXPECT_GT(ext.cx, 20);
  EXPECT_GT(ext.cy, 8);
  SetTextColor(c.dc, RGB(0, 0, 0));
  // Only the glyphs' strokes then touch the canvas, with no background box behind the text.
  SetBkMode(c.dc, TRANSPARENT);
  ASSERT_TRUE(TextOutW(c.dc, 2, 2, L"Tolvin", 6));
  SelectObject(c.dc, oldfont);
  DeleteObject(font);

  // Ink falls inside the text's extent and nowhere else.
  int inside = 0, outside = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x)
      if (c.at(x, y) != RGB(255, 255, 255))
        (x >= 2 && x < 2 + ext.cx && y >= 2 && y < 2 + ext.cy ? inside : outside)++;
  EXPECT_GT(inside, 30);
  EXPECT_EQ(outside, 0);
}

}  // namespace
