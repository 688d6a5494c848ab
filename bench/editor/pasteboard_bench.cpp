/* The pasteboard's single edits at 10^2, 10^3 and 10^4 snips: inserting
   a snip, moving one by a few units and resizing one, each outside an edit
   sequence and inside one, through an admin that draws every update at
   once into a memory context and through one that only takes note of
   them. Prints the median cost per edit. */
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "editor/image_snip.h"
#include "editor/media_buffer.h"
#include "editor/media_pasteboard.h"
#include "editor/tests/display_admin.h"
#include "bench/editor/bench_clock.h"
#include "gc.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/windows/toolkit_init.h"

namespace {

const int batch = 50;   // edits timed together
const int rounds = 7;   // batches; the median is printed

enum Edit { INSERT, MOVE, RESIZE, EDIT_COUNT };
const char *edit_names[EDIT_COUNT] = {"insert", "move", "resize"};

float place_x(int i) { return static_cast<float>((i * 37) % 1900); }
float place_y(int i) { return static_cast<float>((i * 53) % 1900); }

/* Takes note of updates without drawing them. */
class QuietAdmin : public DisplayAdmin {
 public:
  using DisplayAdmin::DisplayAdmin;
  void NeedsUpdate(float, float, float, float) override { updates++; }
};

nyMediaPasteboard *build(int n, bool drawn)
{
  nyMediaPasteboard *p = new nyMediaPasteboard();
  if (drawn)
    new DisplayAdmin(p, 400, 300);
  else
    new QuietAdmin(p, 400, 300);
  p->BeginEditSequence();
  for (int i = 0; i < n; i++) p->Insert(new nyImageSnip(), place_x(i), place_y(i));
  p->EndEditSequence();
  return p;
}

/* Microseconds per edit of one batch on a pasteboard of about n snips. */
double time_batch(nyMediaPasteboard *p, Edit edit, bool inside, int round)
{
  nySnip *targets[batch];
  nySnip *s = p->FindFirstSnip();
  for (int i = 0; i < batch; i++) {
    for (int k = 0; k < 7 && s->next; k++) s = s->next;
    targets[i] = s;
  }
  double t = now_us();
  if (inside) p->BeginEditSequence();
  for (int i = 0; i < batch; i++) {
    int k = round * batch + i;
    switch (edit) {
      case INSERT: p->Insert(new nyImageSnip(), place_x(k + 11), place_y(k + 5)); break;
      case MOVE: p->Move(targets[i], round % 2 ? -3.0f : 3.0f, 2); break;
      case RESIZE: p->Resize(targets[i], 10 + k % 20, 10 + k % 15); break;
      default: break;
    }
  }
  if (inside) p->EndEditSequence();
  return (now_us() - t) / batch;
}

double median_cost(int n, Edit edit, bool inside, bool drawn)
{
  nyMediaPasteboard *p = build(n, drawn);
  double costs[rounds];
  for (int r = 0; r < rounds; r++) costs[r] = time_batch(p, edit, inside, r);
  std::sort(costs, costs + rounds);
  return costs[rounds / 2];
}

}  // namespace

int main()
{
  GC_registered_statics_only = 1;
  stand_in::install();
  nyInitializeToolkit(GetModuleHandleA(nullptr));
  nyEditorLibraryInit();

  const int sizes[] = {100, 1000, 10000};
  printf("pasteboard: microseconds per edit, median of %d batches of %d\n", rounds, batch);
  for (int drawn = 0; drawn < 2; drawn++) {
    printf("%-34s %10s %10s %10s\n", drawn ? "updates drawn at once" : "updates noted, not drawn", "10^2", "10^3",
           "10^4");
    for (int inside = 0; inside < 2; inside++)
      for (int e = 0; e < EDIT_COUNT; e++) {
        double c[3];
        for (int i = 0; i < 3; i++) c[i] = median_cost(sizes[i], static_cast<Edit>(e), inside != 0, drawn != 0);
        char label[64];
        snprintf(label, sizeof label, "  %s, %s", edit_names[e], inside ? "in one sequence" : "one by one");
        printf("%-34s %10.2f %10.2f %10.2f\n", label, c[0], c[1], c[2]);
      }
  }
  return 0;
}
