// The window tree and native windows: children, destruction, counted
// enabling and modal mode, closing, dropped files, focus on activation,
// scroll clamps, and native windows that have no toolkit window.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <string.h>

#include "gc/gc.h"
#include "toolkit/draw/child_list.h"
#include "toolkit/runtime_services.h"
#include "toolkit/tests/recording_window.h"
#include "toolkit/draw/font.h"
#include "toolkit/draw/int_map.h"
#include "toolkit/windows/input.h"
#include "toolkit/windows/toolkit_init.h"
#include "toolkit/windows/event.h"

namespace {

// Runs the toolkit's windows against real Win32 handles. Tests build small trees of
// RecordingWindow, whose ids appear in visiting orders and in logged events, and compare toolkit
// state with what Windows itself reports. Where a test checks events, an early TakeLog drops those
// caused by setup, so the final comparison holds only what the test provoked. WindowState supplies
// top-level windows and the enabled check; Scrolling builds on it with a frame, a view and the
// view's native window.
void Record(nyWindowBase *w, void *data) { ((std::vector<int> *)data)->push_back(((RecordingWindow *)w)->id); }

TEST(WindowTree, ChildrenAreVisitedBelowAndDestroyedWithTheParent) {
  RecordingWindow *frame = new RecordingWindow(1);
  RecordingWindow *a = new RecordingWindow(2, frame);
  RecordingWindow *b = new RecordingWindow(3, frame);
  RecordingWindow *c = new RecordingWindow(4, b);
  std::vector<int> order;
  frame->ForEachChild(Record, &order);
  // A subtree is visited before its root and siblings keep their creation order: 2, then 4 ahead
  // of its parent 3, and the frame last.
  EXPECT_EQ((std::vector<int>{2, 4, 3, 1}), order);

  EXPECT_EQ(frame, c->GetGrandParent());
  a->Show(0);  // hidden children stay in the tree
  EXPECT_FALSE(::IsWindowVisible(a->GetHWND()));
  order.clear();
  frame->ForEachChild(Record, &order);
  EXPECT_EQ((std::vector<int>{2, 4, 3, 1}), order);

  // The handles are saved now because the objects cannot be asked for them once they are deleted.
  HWND handles[] = {frame->GetHWND(), a->GetHWND(), b->GetHWND(), c->GetHWND()};
  delete b;  // takes its child along and leaves its parent's list
  EXPECT_FALSE(::IsWindow(handles[2]));
  EXPECT_FALSE(::IsWindow(handles[3]));
  order.clear();
  frame->ForEachChild(Record, &order);
  EXPECT_EQ((std::vector<int>{2, 1}), order);

  // Window a goes with the frame, so it must not be deleted separately.
  delete frame;
  for (HWND h : handles) EXPECT_FALSE(::IsWindow(h));
  // The lookup has to forget the handle too, since Windows may give the same value to a later
  // window.
  EXPECT_EQ(nullptr, nyFindNativeWindow(handles[1]));
  // This test has no fixture, so it drains the message queue and the log itself.
  PumpMessages();
  TakeLog();
}

// Made in a frame of its own, so that no pointer to it stays on the stack.
__attribute__((noinline)) void AppendUnreachable(nyChildList *list, int show) {
  // The list is the only holder of this event once the function returns, so the show value alone
  // decides whether the collector may take it.
  nyObject *o = new nyEvent();
  list->Append(o);
  list->Show(o, show);
}

// Overwrites the stack area that earlier calls used. The collector scans the stack conservatively,
// so a leftover copy of a pointer there would keep an unreachable event alive.
__attribute__((noinline)) void ScrubStack() {
  volatile char zeros[16384];
  memset((char *)zeros, 0, sizeof zeros);
}

TEST(WindowTree, WeakEntriesGoAfterACollection) {
  nyChildList *list = new nyChildList();
  // This local keeps the event reachable, so its entry survives although it is shown with -1, as
  // the one that goes is.
  nyObject *kept = new nyEvent();
  list->Append(kept);
  list->Show(kept, -1);
  AppendUnreachable(list, -1);
  // Shown with 1, this event is held by the list itself. Of the three entries only the unreachable
  // one with -1 goes, which leaves two.
  AppendUnreachable(list, 1);
  ASSERT_EQ(3, list->count);
  // One pass may still meet a stale pointer in a register or on the stack, so scrubbing and
  // collecting are repeated.
  for (int i = 0; i < 3; i++) {
    ScrubStack();
    GC_collect_now();
  }
  int live = 0;
  // The entries are walked as well as read from count, to show that the links and the counter
  // agree after the removal.
  for (nyChildNode *n = list->NextNode(nullptr); n; n = n->Next()) live++;
  EXPECT_EQ(2, live);
  EXPECT_EQ(2, list->count);
  EXPECT_EQ(kept, list->NextNode(nullptr)->Data());
}

class WindowState : public WindowTest {
 protected:
  RecordingWindow *Top(int id, int type = nyTYPE_FRAME) { return Hold(new RecordingWindow(id, nullptr, type)); }
  static bool Enabled(nyWindow *w) { return ::IsWindowEnabled(w->GetHWND()); }
};

// Two disables need two enables: the depth runs 1, 2, 1, 0. The gray event comes only when the
// depth leaves 0 or returns to it, so the two rounds here log four entries and the nested calls
// none.
TEST_F(WindowState, EnablingCountsInternalDisables) {
  RecordingWindow *w = Top(1);
  TakeLog();
  w->InternalEnable(0, 1);
  w->InternalEnable(0, 1);
  EXPECT_FALSE(Enabled(w));
  EXPECT_TRUE(w->IsDisabled());
  w->InternalEnable(1, 1);
  EXPECT_FALSE(Enabled(w));
  w->InternalEnable(1, 1);
  EXPECT_TRUE(Enabled(w));
  // If the depth fell to -1 here, the single disable that follows would only bring it back to 0
  // and the window would stay enabled.
  w->InternalEnable(1, 1);  // more enables than disables change nothing
  EXPECT_EQ(0, w->disable_depth);
  EXPECT_EQ(0, w->gray_depth);
  w->InternalEnable(0, 1);
  EXPECT_FALSE(Enabled(w));
  w->InternalEnable(1, 1);
  EXPECT_TRUE(Enabled(w));
  std::vector<std::string> want = {"1 gray 1", "1 gray 0", "1 gray 1", "1 gray 0"};
  EXPECT_EQ(want, TakeLog());

  // The program's own switch is separate from the count: after the next two calls the count is
  // balanced again, yet the window stays disabled until Enable(1).
  w->Enable(0);
  w->InternalEnable(0, 0);
  w->InternalEnable(1, 0);  // the program's disable holds
  EXPECT_FALSE(Enabled(w));
  w->Enable(1);
  EXPECT_TRUE(Enabled(w));
}

// Two modal runs are nested over windows in different states. Ending a run must lift only what
// that run added, so each window returns to the state it had before.
TEST_F(WindowState, ModalModeRestoresEachWindowsOwnState) {
  RecordingWindow *a = Top(1), *b = Top(2);
  RecordingWindow *outer = Top(3, nyTYPE_DIALOG_BOX), *inner = Top(4, nyTYPE_DIALOG_BOX);
  a->Enable(0);  // the program's choice
  outer->MakeModal(1);
  EXPECT_FALSE(Enabled(a));
  EXPECT_FALSE(Enabled(b));
  EXPECT_FALSE(Enabled(inner));
  EXPECT_TRUE(Enabled(outer));

  inner->Enable(1);
  inner->MakeModal(1);
  // If the repeated call counted again, the single MakeModal(0) below would leave outer disabled.
  inner->MakeModal(1);  // once is enough
  EXPECT_FALSE(Enabled(outer));
  inner->MakeModal(0);
  EXPECT_TRUE(Enabled(outer));
  EXPECT_FALSE(Enabled(b));  // still under the outer run

  outer->MakeModal(0);
  // The end of the run does not enable a, because the program had disabled it before the run
  // began.
  EXPECT_FALSE(Enabled(a));
  EXPECT_TRUE(Enabled(b));
  EXPECT_TRUE(Enabled(inner));
  outer->MakeModal(0);  // not modal any more: nothing
  EXPECT_TRUE(Enabled(b));
}

TEST_F(WindowState, ADialogDestroyedWhileModalLetsTheOthersGo) {
  RecordingWindow *a = Top(1);
  RecordingWindow *dialog = new RecordingWindow(2, nullptr, nyTYPE_DIALOG_BOX);
  dialog->MakeModal(1);
  EXPECT_FALSE(Enabled(a));
  // Nobody can call MakeModal(0) on a deleted dialog, so its destruction has to end the run;
  // otherwise a would stay disabled.
  delete dialog;
  EXPECT_TRUE(Enabled(a));
  EXPECT_EQ(0, a->disable_depth);
}

TEST_F(WindowState, OnlyFramesAndDialogsGoModal) {
  RecordingWindow *frame = Top(1), *other = Top(2);
  RecordingWindow *canvas = new RecordingWindow(3, frame);
  // On a canvas the call has no effect: neither the other top-level window nor the canvas's own
  // frame is disabled.
  canvas->MakeModal(1);
  EXPECT_TRUE(Enabled(other));
  EXPECT_TRUE(Enabled(frame));
}

TEST_F(WindowState, CloseHidesOnlyWhenAllowed) {
  RecordingWindow *w = Top(1);
  HWND h = w->GetHWND();
  w->allow_close = 0;
  ::SendMessageA(h, WM_CLOSE, 0, 0);
  EXPECT_TRUE(::IsWindowVisible(h));
  EXPECT_TRUE(w->IsShown());
  // The second close arrives as the system menu's command and must end in the same handling. An
  // allowed close only hides the window; the handle stays valid, whereas default processing of
  // WM_CLOSE would destroy it.
  w->allow_close = 1;
  ::SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
  PumpMessages();
  EXPECT_TRUE(::IsWindow(h));
  EXPECT_FALSE(::IsWindowVisible(h));
  EXPECT_FALSE(w->IsShown());
}

// A drop block as the shell makes it: the header, then the names, each
// ended by a zero, and a final zero.
HGLOBAL MakeDrop(const std::vector<std::string> &names) {
  // The extra byte is the final zero that ends the list. Nothing writes it below; GMEM_ZEROINIT
  // has already cleared it.
  size_t size = sizeof(DROPFILES) + 1;
  for (const std::string &n : names) size += n.size() + 1;
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  DROPFILES *header = (DROPFILES *)::GlobalLock(block);
  // The offset from the start of the block to the first name. The zeroed fWide field marks the
  // names as single-byte text.
  header->pFiles = sizeof(DROPFILES);
  header->pt.x = 5;
  header->pt.y = 6;
  char *p = (char *)(header + 1);
  for (const std::string &n : names) {
    memcpy(p, n.c_str(), n.size() + 1);
    p += n.size() + 1;
  }
  ::GlobalUnlock(block);
  return block;
}

TEST_F(WindowState, DroppedFilesArriveInOrder) {
  RecordingWindow *w = Top(1);
  // Longer than the 1000 characters that reach the log, so this name shows that an overlong path
  // is cut and not lost.
  std::string long_name(1500, 'x');
  TakeLog();
  ::SendMessageA(w->GetHWND(), WM_DROPFILES, (WPARAM)MakeDrop({"C:\\a.txt", "D:\\dir\\b c.ss", long_name}), 0);
  std::vector<std::string> want = {"1 drop C:\\a.txt", "1 drop D:\\dir\\b c.ss", "1 drop " + std::string(1000, 'x')};
  EXPECT_EQ(want, TakeLog());
}

TEST_F(WindowState, NativeWindowsWithoutToolkitWindowGetDefaultProcessing) {
  // The window uses a toolkit class but is created directly, so no wrapper belongs to it. The
  // class's procedure must then fall back to default processing, which stores the title and
  // ignores the click.
  HWND h = ::CreateWindowExA(0, "nyCanvasClass", "plain", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                             ::GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(nullptr, h);
  char text[20] = "";
  ::GetWindowTextA(h, text, sizeof text);
  EXPECT_STREQ("plain", text);
  ::SendMessageA(h, WM_LBUTTONDOWN, 0, 0);
  ::DestroyWindow(h);
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(WindowState, PositionsFarOffScreenStopAtMinus10000) {
  RecordingWindow *w = Top(1);
  ::MoveWindow(w->GetHWND(), -20000, -5000, 100, 100, FALSE);
  int x, y;
  w->GetPosition(&x, &y);
  // Only values beyond the limit change: -20000 is reported as -10000, while -5000 comes back as
  // it is.
  EXPECT_EQ(-10000, x);
  EXPECT_EQ(-5000, y);
  RecordingWindow *child = new RecordingWindow(2, w, nyTYPE_CANVAS, 7, 9, 20, 20);
  child->GetPosition(&x, &y);  // in the parent's client coordinates
  EXPECT_EQ(7, x);
  EXPECT_EQ(9, y);

  ::MoveWindow(w->GetHWND(), 40, 40, 100, 100, FALSE);
  ::SetWindowPos(w->GetHWND(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // The point lies inside the child, so the lookup has to climb from the child to its frame. The
  // frame was made topmost above so that no other window covers the point.
  int sx = 1, sy = 1;
  child->ClientToScreen(&sx, &sy);
  EXPECT_EQ(w, nyFindTopLevelWindowAt(sx, sy));
}

TEST_F(WindowState, TheSharedWindowDCIsCounted) {
  nyNativeWindow *n = Top(1)->native_window;
  HDC first = n->GetHDC();
  // The second call hands out the same DC and only raises the count, so each GetHDC needs its own
  // ReleaseHDC.
  EXPECT_EQ(first, n->GetHDC());
  EXPECT_EQ(2, n->dc_use_count);
  n->ReleaseHDC();
  n->ReleaseHDC();
  // The count has to stop at 0; at -1 the next GetHDC and ReleaseHDC pair would no longer balance.
  n->ReleaseHDC();  // one too many
  EXPECT_EQ(0, n->dc_use_count);
  EXPECT_EQ(nullptr, n->shared_dc);
}

TEST_F(WindowState, ADialogGivesItsOnlyCanvasTheClientArea) {
  RecordingWindow *dialog = Top(1, nyTYPE_DIALOG_BOX);
  RecordingWindow *canvas = new RecordingWindow(2, dialog, nyTYPE_CANVAS, 3, 3, 10, 10);
  ::MoveWindow(dialog->GetHWND(), 10, 10, 320, 240, TRUE);
  int cw, ch, w, h, x, y;
  dialog->GetClientSize(&cw, &ch);
  canvas->GetSize(&w, &h);
  canvas->GetPosition(&x, &y);
  EXPECT_EQ(cw, w);
  EXPECT_EQ(ch, h);
  EXPECT_EQ(0, x + y);

  // With a second child the dialog no longer fits the canvas, so the canvas keeps the width cw
  // from the earlier resize although the dialog shrinks.
  new RecordingWindow(3, dialog, nyTYPE_CANVAS, 3, 3, 10, 10);  // two children: left alone
  ::MoveWindow(dialog->GetHWND(), 10, 10, 200, 150, TRUE);
  canvas->GetSize(&w, &h);
  EXPECT_EQ(cw, w);
}

TEST_F(WindowState, ControlColoursForButtonsAndStatics) {
  RecordingWindow *w = Top(1);
  nyNativeWindow *n = w->native_window;
  HDC dc = ::GetDC(w->GetHWND());
  // Kinds 3 and 6 are CTLCOLOR_BTN and CTLCOLOR_STATIC. They get the window's brush; the other
  // kinds get null.
  for (int kind = 0; kind <= 6; kind++) {
    HBRUSH answer = n->OnCtlColor(dc, nullptr, kind, 0, 0, 0);
    EXPECT_EQ(kind == 3 || kind == 6 ? n->background_brush : nullptr, answer) << kind;
  }
  EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), ::GetBkColor(dc));

  n->own_colours = 1;
  n->transparent_background = 1;
  EXPECT_EQ(n->background_brush, n->OnCtlColor(dc, nullptr, 6, 0, 0, 0));
  EXPECT_EQ(TRANSPARENT, ::GetBkMode(dc));
  // The same DC is used again, so the opaque case must also undo the transparent mode left by the
  // call before.
  n->transparent_background = 0;
  n->background_colour = RGB(1, 2, 3);
  n->OnCtlColor(dc, nullptr, 6, 0, 0, 0);
  EXPECT_EQ(OPAQUE, ::GetBkMode(dc));
  EXPECT_EQ(RGB(1, 2, 3), ::GetBkColor(dc));
  ::ReleaseDC(w->GetHWND(), dc);
}

TEST_F(WindowState, CommandsFindTheirItemThroughPanels) {
  // frame 1: panel 2 (holding item 4), canvas 3 (holding item 5), item 6.
  RecordingWindow *frame = Top(1);
  RecordingWindow *panel = new RecordingWindow(2, frame, nyTYPE_PANEL);
  RecordingWindow *canvas = new RecordingWindow(3, frame, nyTYPE_CANVAS);
  RecordingWindow *in_panel = new RecordingWindow(4, panel, 8);
  RecordingWindow *in_canvas = new RecordingWindow(5, canvas, 8);
  RecordingWindow *direct = new RecordingWindow(6, frame, 14);
  // The ids are set by hand so that the low word of each WM_COMMAND below can be matched to an
  // item.
  in_panel->control_id = 0x1234;
  in_canvas->control_id = 0x2345;
  direct->control_id = 0x3456;
  TakeLog();
  HWND h = frame->GetHWND();
  ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(0x1234, BN_CLICKED), 0);
  ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(0x3456, 5), 0);
  ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(0x2345, 0), 0);  // canvases are not searched
  ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(0x7777, 0), 0);

  // A popup menu waiting for its command takes only its own, once: a
  // notification of another control still reaches that control.
  nyTracking.pending_command_target = direct;
  ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(0x1234, 0), 0);
  EXPECT_EQ(direct, nyTracking.pending_command_target);
  ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(0x3456, 0), 0);
  EXPECT_EQ(nullptr, nyTracking.pending_command_target);
  // The last number is the whole wParam: 0x1234 is 4660, 0x3456 is 13398, and with notification 5
  // in the high word it is 5 * 65536 + 13398 = 341078. Ids 0x2345 and 0x7777 leave no entry.
  std::vector<std::string> want = {"4 command 0 4660", "6 command 5 341078", "4 command 0 4660", "6 command 0 13398"};
  EXPECT_EQ(want, TakeLog());
}

TEST_F(WindowState, ScrollBarsOfSlidersReachTheSliderWithAll32Bits) {
  RecordingWindow *frame = Top(1);
  RecordingWindow *view = new RecordingWindow(2, frame);
  RecordingWindow *slider = new RecordingWindow(3, view, 13);
  // The bar's native parent is the view, so the view receives its messages; only the table entry
  // made below links the bar to the slider.
  HWND bar = ::CreateWindowExA(0, "SCROLLBAR", nullptr, WS_CHILD | SBS_VERT, 0, 0, 20, 100, view->GetHWND(), nullptr,
                               ::GetModuleHandleA(nullptr), nullptr);
  ::SetScrollRange(bar, SB_CTL, 0, 100000, FALSE);
  ::SetScrollPos(bar, SB_CTL, 70000, FALSE);
  TakeLog();
  ::SendMessageA(view->GetHWND(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 70000 & 0xffff),
                 (LPARAM)bar);  // not a slider's bar yet: nothing
  // The message carries just 70000 & 0xffff = 4464, so the logged 70000 must have been read from
  // the bar itself.
  nyScrollControlTable->Put((unsigned long)bar, slider);
  ::SendMessageA(view->GetHWND(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 70000 & 0xffff), (LPARAM)bar);
  ::SendMessageA(view->GetHWND(), WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), (LPARAM)bar);
  // The entry goes before the bar does, so that a later window with the same handle value cannot
  // lead to this slider.
  nyScrollControlTable->Delete((unsigned long)bar);
  ::DestroyWindow(bar);
  std::vector<std::string> want = {"3 control-scroll 5 70000", "3 control-scroll 1 0"};
  EXPECT_EQ(want, TakeLog());
}

TEST_F(WindowState, TextExtentsInTheWindowsOrAGivenFont) {
  RecordingWindow *w = Top(1);
  // Starting at -1 lets the checks for 0 or more prove that both values were written.
  float width, height, descent = -1, leading = -1;
  w->GetTextExtent("", &width, &height, &descent, &leading, nullptr, 0);
  EXPECT_EQ(0, width);  // measured as one blank, reported as nothing
  EXPECT_GT(height, 0);
  EXPECT_GE(descent, 0);
  EXPECT_GE(leading, 0);

  float small_width, small_height, big_width, big_height;
  w->GetTextExtent("Tolvin", &small_width, &small_height, nullptr, nullptr,
                   new nyFont(8, "Arial", nySWISS, nyNORMAL, nyNORMAL, 0), 0);
  w->SetFont(new nyFont(30, "Arial", nySWISS, nyNORMAL, nyNORMAL, 0));
  w->GetTextExtent("Tolvin", &big_width, &big_height, nullptr, nullptr, nullptr, 0);
  // The sizes 30 and 8 differ by a factor of 3.75, so asking for twice the extent leaves room for
  // rounding and hinting.
  EXPECT_GT(big_width, 2 * small_width);
  EXPECT_GT(big_height, 2 * small_height);
  int char_width, line_height;
  nyGetCharSize(w->GetHWND(), &char_width, &line_height, w->GetFont());
  EXPECT_GE(line_height, big_height);
}

class Scrolling : public WindowState {
 protected:
  void SetUp() override {
    frame = Top(1);
    view = Hold(new RecordingWindow(2, frame, nyTYPE_CANVAS, 0, 0, 100, 150));
    native = view->native_window;
    TakeLog();
  }
  void Scroll(int code, int thumb = 0) { ::SendMessageA(view->GetHWND(), WM_VSCROLL, MAKEWPARAM(code, thumb), 0); }
  RecordingWindow *frame, *view;
  nyNativeWindow *native;
};

TEST_F(Scrolling, UnitsAreClampedToTheRange) {
  // With automatic scrolling off, bar messages turn into scroll events for the program.
  native->auto_scroll = 0;
  view->SetScrollRange(2, 10);
  view->SetScrollPage(2, 3);
  EXPECT_EQ(10, view->SetScrollPos(2, 10));
  Scroll(SB_LINEDOWN);  // at the end: no change, no event
  Scroll(SB_LINEUP);
  Scroll(SB_PAGEDOWN);
  Scroll(SB_TOP);
  Scroll(SB_LINEUP);
  Scroll(SB_BOTTOM);
  Scroll(SB_PAGEUP);
  Scroll(SB_ENDSCROLL);
  // Eight messages give five events. From 10: line up 9, page down 12 cut to 10, top 0, bottom 10,
  // page up 7. The line down at 10, the line up at 0 and the end message change nothing.
  std::vector<std::string> want = {"2 scroll 10053 2 9", "2 scroll 10056 2 10", "2 scroll 10051 2 0",
                                   "2 scroll 10052 2 10", "2 scroll 10055 2 7"};
  EXPECT_EQ(want, TakeLog());
  EXPECT_EQ(7, native->position_y);
}

TEST_F(Scrolling, TheNativeRangeTakesThePageIn) {
  native->auto_scroll = 0;
  view->SetScrollPage(1, 10);
  view->SetScrollRange(1, 100);
  // The page is set both before and after the range, so the native maximum must come out right
  // whichever was set last.
  view->SetScrollPage(1, 10);
  SCROLLINFO si = {sizeof si, SIF_ALL};
  ::GetScrollInfo(view->GetHWND(), SB_HORZ, &si);
  EXPECT_EQ(0, si.nMin);
  // Windows lets a bar reach nMax - nPage + 1, so a range of 100 with a page of 10 needs 100 + 10
  // - 1 = 109.
  EXPECT_EQ(109, si.nMax);
  EXPECT_EQ(10u, si.nPage);
  EXPECT_EQ(100, view->GetScrollRange(1));

  native->auto_scroll = 1;  // programs may not move the bars now
  EXPECT_EQ(0, view->SetScrollPos(1, 5));
  // A negative direction marks the toolkit's own scrolling, which may still move the bar.
  EXPECT_EQ(5, view->SetScrollPos(-1, 5));
  EXPECT_EQ(0, view->GetScrollRange(1));
}

TEST_F(Scrolling, ThumbPositionHasAll32Bits) {
  native->auto_scroll = 0;
  view->SetScrollRange(2, 100000);
  ::SetScrollPos(view->GetHWND(), SB_VERT, 70000, FALSE);
  // The message can hold only 4464 of the 70000, so the full position has to come from the bar.
  Scroll(SB_THUMBTRACK, 70000 & 0xffff);
  EXPECT_EQ(std::vector<std::string>{"2 scroll 10057 2 70000"}, TakeLog());
  EXPECT_EQ(70000, native->position_y);
}

TEST_F(Scrolling, AutomaticScrollingStopsAtTheLastFullPage) {
  // 50 units of 10 pixels in a client 150 high: the last position is 35.
  native->auto_scroll = 1;
  native->pixels_per_unit_y = 10;
  native->units_y = 50;
  native->page_units_y = 20;
  ::SetScrollRange(view->GetHWND(), SB_VERT, 0, 49, FALSE);
  int client_width, client_height;
  view->GetClientSize(&client_width, &client_height);
  // The expected end of 35 depends on this height: 150 pixels show 15 units, and 50 - 15 = 35.
  ASSERT_EQ(150, client_height);
  Scroll(SB_PAGEDOWN);
  EXPECT_EQ(20, native->position_y);
  // 20 + 20 would be 40, which is past the last full page, so the position stops at 35.
  Scroll(SB_PAGEDOWN);
  EXPECT_EQ(35, native->position_y);
  Scroll(SB_BOTTOM);
  EXPECT_EQ(35, native->position_y);
  Scroll(SB_LINEUP);
  EXPECT_EQ(34, native->position_y);
  EXPECT_TRUE(TakeLog().empty()) << "automatic scrolling sends no scroll events";
  float x, y;
  native->DeviceToLogical(1, 2, &x, &y);
  // The scroll offset is added to the device point: 34 units of 10 pixels plus 2 make 342.
  EXPECT_EQ(342, y);
}

}  // namespace
