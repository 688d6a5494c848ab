/* Loading plain text: the same bytes as one long line and as lines of 79
   characters, at 1, 2, 4 and 8 MB. Prints the median load time and its
   cost per MB; with linear loading the cost per MB stays flat as the
   size doubles, for the long line as for the short lines. Then typing in
   the middle of one long paragraph that wraps, at 16, 64 and 256 KB, with
   the lines each character wraps again (those whose start moves) and the
   cost per such line, which stays flat when typing costs what the lines
   it changes cost; and
   one word of 1000 to 8000 characters wrapped to a width narrower than a
   character, one character a line: with linear wrapping the cost per line
   stays flat as the word doubles. */
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "bench/editor/bench_clock.h"
#include "editor/media_edit.h"
#include "editor/tests/display_admin.h"
#include "gc.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/windows/toolkit_init.h"

namespace {

const int rounds = 3;  // loads of each file; the median is printed

std::string make_file(int megabytes, bool one_line)
{
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  std::string path = std::string(dir) + "text_load_bench_" + std::to_string(GetCurrentProcessId()) + ".txt";
  FILE *f = fopen(path.c_str(), "wb");
  std::string line = "the quick brown fox jumps over the lazy dog, again and again and again, and more";
  line.resize(79);
  line += one_line ? ' ' : '\n';
  long total = megabytes * 1048576L;
  for (long n = 0; n < total; n += static_cast<long>(line.size())) fwrite(line.data(), 1, line.size(), f);
  fclose(f);
  return path;
}

double median_load_ms(const std::string &path)
{
  double t[rounds];
  for (int r = 0; r < rounds; r++) {
    nyMediaEdit *e = new nyMediaEdit();
    double start = now_us();
    e->LoadFile(path.c_str(), 2, true);
    t[r] = (now_us() - start) / 1000;
  }
  std::sort(t, t + rounds);
  return t[rounds / 2];
}

std::vector<int> line_starts(nyMediaEdit *e)
{
  std::vector<int> starts;
  for (int i = 0, n = e->LineCount(); i < n; i++) starts.push_back(e->LineStartPosition(i));
  return starts;
}

/* The lines whose start moves, per character of `keys` typed at the
   caret (a start after the caret counts as moved when it is not one
   character later). */
double rewrapped_per_character(nyMediaEdit *e, int keys)
{
  long moved = 0;
  std::vector<int> before = line_starts(e);
  for (int i = 0; i < keys; i++) {
    int at = 0;
    e->GetPosition(&at, nullptr);
    e->Insert(i % 6 == 5 ? ' ' : 'x');
    std::vector<int> after = line_starts(e);
    std::set<int> old(before.begin(), before.end());
    for (int start : after)
      if (!old.count(start > at ? start - 1 : start)) moved++;
    before = after;
  }
  return static_cast<double>(moved) / keys;
}

/* Microseconds per character typed in the middle of one paragraph of the
   given size, wrapped at 600 units and drawn at once: the median of
   batches of 50; then the lines each character wraps again. */
double typing_us(int kilobytes, double *rewrapped)
{
  nyMediaEdit *e = new nyMediaEdit();
  new DisplayAdmin(e, 620, 400);
  std::string text;
  for (int i = 0; text.size() < kilobytes * 1024u; i++) text += "word" + std::to_string(i % 1000) + " ";
  e->Insert(text.c_str());
  e->SetMaxWidth(600);
  int lines = e->LineCount();
  e->SetPosition(static_cast<int>(text.size() / 2));
  double t[rounds];
  for (int r = 0; r < rounds; r++) {
    double start = now_us();
    for (int i = 0; i < 50; i++) e->Insert(i % 6 == 5 ? ' ' : 'x');
    t[r] = (now_us() - start) / 50;
  }
  std::sort(t, t + rounds);
  printf("  (%d lines)", lines);
  *rewrapped = rewrapped_per_character(e, 50);
  return t[rounds / 2];
}

/* Milliseconds to wrap one word of n characters to a width of 3 units. */
double narrow_wrap_ms(int n)
{
  nyMediaEdit *e = new nyMediaEdit();
  new DisplayAdmin(e, 620, 400);
  e->Insert(std::string(n, 'x').c_str());
  double start = now_us();
  e->SetMaxWidth(3);
  double ms = (now_us() - start) / 1000;
  printf("  (%d lines)", e->LineCount());
  return ms;
}

}  // namespace

int main()
{
  GC_registered_statics_only = 1;
  stand_in::install();
  nyInitializeToolkit(GetModuleHandleA(nullptr));
  nyEditorLibraryInit();
  printf("plain text loading: median of %d loads, milliseconds (ms per MB)\n", rounds);
  printf("%-14s %18s %18s\n", "size", "one line", "lines of 80");
  for (int mb = 1; mb <= 8; mb *= 2) {
    double ms[2];
    for (int lines = 0; lines < 2; lines++) {
      std::string path = make_file(mb, lines == 0);
      ms[lines] = median_load_ms(path);
      DeleteFileA(path.c_str());
    }
    printf("%-14s %10.0f (%5.0f) %10.0f (%5.0f)\n", (std::to_string(mb) + " MB").c_str(), ms[0], ms[0] / mb,
           ms[1], ms[1] / mb);
  }
  printf("typing into one wrapped paragraph: median microseconds per character, lines wrapped again per character,"
         " microseconds per such line\n");
  for (int kb = 16; kb <= 256; kb *= 4) {
    printf("%4d KB", kb);
    double rewrapped = 0;
    double us = typing_us(kb, &rewrapped);
    printf(" %10.0f %8.1f %8.0f\n", us, rewrapped, rewrapped > 0 ? us / rewrapped : 0);
  }
  printf("one word wrapped a character a line: milliseconds (microseconds per line)\n");
  for (int n = 1000; n <= 8000; n *= 2) {
    printf("%5d characters", n);
    double ms = narrow_wrap_ms(n);
    printf(" %8.0f (%5.0f)\n", ms, ms * 1000 / n);
  }
  return 0;
}
