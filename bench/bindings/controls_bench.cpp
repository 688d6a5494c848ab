/* A frame with 500 buttons made by a Scheme program through the primitive
   frame%, panel% and button%, against a plain Win32 window given the same 500 push
   buttons with CreateWindow, in one run. Prints the median of 7 rounds of
   each and their ratio, and the same frame made by C++ through the
   toolkit, which tells the toolkit's share from the binding's. */
#include <windows.h>

#include <cstdio>

#include "bench/bindings/gui_bench.h"
#include "bench/editor/bench_clock.h"
#include "bindings/classes.h"
#include "toolkit/windows/frame.h"
#include "toolkit/windows/panel.h"
#include "toolkit/windows/simple_controls.h"

namespace {

const int rounds = 7;
const int controls = 500;

const char *const program =
    "(define (make-frame n) (let* ((f (make-object primitive-frame% #f \"Many\" 0 0 900 700))"
    "                              (p (make-object primitive-panel% f)))"
    "  (let loop ((i 0)) (when (< i n)"
    "    (make-object primitive-button% p '() \"Button\" (* 40 (modulo i 20)) (* 25 (quotient i 20)) 38 22)"
    "    (loop (+ i 1))))"
    "  f))";

HWND plain_window() {
  static bool registered;
  if (!registered) {
    WNDCLASSA c = {};
    c.lpfnWndProc = DefWindowProcA;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "PlainMany";
    c.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    RegisterClassA(&c);
    registered = true;
  }
  HWND w = CreateWindowA("PlainMany", "Many", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
  HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  for (int i = 0; i < controls; i++) {
    HWND b = CreateWindowA("BUTTON", "Button", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 40 * (i % 20),
                           25 * (i / 20), 38, 22, w, (HMENU)(INT_PTR)(100 + i), GetModuleHandleA(nullptr), nullptr);
    SendMessageA(b, WM_SETFONT, (WPARAM)font, 0);
  }
  return w;
}

void toolkit_frame() {
  nyFrame *f = new nyFrame(nullptr, "Many", 0, 0, 900, 700, 0, "frame");
  nyPanel *p = new nyPanel(f, -1, -1, -1, -1, 0, "panel");
  for (int i = 0; i < controls; i++)
    new nyButton(p, nullptr, "Button", 40 * (i % 20), 25 * (i / 20), 38, 22, 0, "button");
}

}  // namespace

int main() {
  Scheme_Env *env = start_gui_bench();
  for (const char *name : {"frame%", "panel%", "button%"}) bind_primitive_class(env, name);
  scheme_eval_string_all(program, env, 1);
  char text[64];
  snprintf(text, sizeof text, "(make-frame %d)", controls);
  double scheme[rounds], native[rounds], toolkit[rounds];
  /* The two kinds alternate, so that a change of the machine's load
     meets both. */
  for (int r = 0; r < rounds; r++) {
    double start = now_us();
    scheme_eval_string(text, env);
    scheme[r] = (now_us() - start) / 1000;
    start = now_us();
    HWND w = plain_window();
    native[r] = (now_us() - start) / 1000;
    DestroyWindow(w);
    start = now_us();
    toolkit_frame();
    toolkit[r] = (now_us() - start) / 1000;
  }
  double s = median(scheme, rounds), n = median(native, rounds), t = median(toolkit, rounds);
  std::printf("a frame with %d buttons, median of %d rounds\n", controls, rounds);
  std::printf("Scheme %8.1f ms   CreateWindow %8.1f ms   ratio %.2f (goal: at most 2)\n", s, n, s / n);
  std::printf("the toolkit from C++ %8.1f ms   Scheme against it: ratio %.2f\n", t, s / t);
  return 0;
}
