/* The text editor's model at three document sizes: building a document of
   lines of 50 characters by insertion, single-character inserts and
   deletes at random positions, and position-to-line for every line. Prints
   the time per operation for each size side by side, with the growth from
   the smallest size next to the growth of the logarithm, then the pieces
   an edit is made of, timed alone at random places of the edited text.
   Deletes never take a newline, so that every size keeps its number of
   lines (and the depth of its line tree) while it is edited. Last, the
   machine's own floor: how long one read takes that depends on the one
   before, at random places of a block as large as each size's heap, and
   what a single such read per edit would do to the growth.

   Then the same plan of edits in three stores, side by side, in rounds
   made afresh: the editor model, a lean line store of this benchmark's
   own (one string per line and a Fenwick tree of the line lengths, the
   least an editor of lines must do), and the platform's RichEdit control
   (a hidden window; fewer edits, it is slow). Prints the median time per
   edit of each and the two ratios. */
#include <windows.h>
#include <richedit.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "editor/media_buffer.h"
#include "editor/line_tree.h"
#include "editor/media_edit.h"
#include "editor/snip.h"
#include "bench/editor/bench_clock.h"
#include "gc.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/windows/toolkit_init.h"

namespace {

// The pieces, each timed over this many random places.
const int piece_ops = 20000;

enum Piece {
  TREE_DESCENT, TREE_RANK, FIND_SNIP, CHARACTER, INSERT_ONLY, DELETE_ONLY, INSERT_NO_UNDO, DELETE_NO_UNDO,
  PIECE_COUNT
};
const char *piece_names[PIECE_COUNT] = {
    "  line tree: line at a position", "  line tree: start of a line", "  snip at a position",
    "  character at a position", "  1-char insert alone", "  1-char delete alone",
    "  1-char insert, no undo record", "  1-char delete, no undo record"};

struct Figures {
  int size;
  double build_per_line, edit_per_op, query_per_line;
  unsigned long collections;
  unsigned long heap;
  int lines_before, lines_after;
  unsigned long piece_collections;
  double piece[PIECE_COUNT];
};

struct Edit {
  bool insert;
  int at;
};

/* n one-character edits at random places of e's text, worked out on a
   copy of it before they are timed: inserts only (mode 0), deletes only
   (1), or both in turn (2). A delete takes the character before its
   place, or the nearest one that is not a newline. */
std::vector<Edit> plan_edits(nyMediaEdit *e, int n, int mode, std::mt19937 &rng)
{
  int length = 0;
  char *text = e->GetText(0, -1, false, false, &length);
  std::string model(text, length);
  std::vector<Edit> edits;
  for (int i = 0; i < n; i++) {
    int p = rng() % (model.size() + 1);
    bool insert = mode == 0 || (mode == 2 && i % 2 == 0);
    if (insert) {
      model.insert(model.begin() + p, 'x');
      edits.push_back({true, p});
      continue;
    }
    int q = p > 0 ? p - 1 : 0, size = (int)model.size(), at = -1;
    for (int d = 0; at < 0 && (q - d >= 0 || q + d < size); d++) {
      if (q - d >= 0 && model[q - d] != '\n')
        at = q - d;
      else if (q + d < size && model[q + d] != '\n')
        at = q + d;
    }
    if (at < 0) continue;
    model.erase(model.begin() + at);
    edits.push_back({false, at});
  }
  return edits;
}

/* Alternate one-character inserts and deletes at random places. */
std::vector<Edit> plan_random_edits(nyMediaEdit *e, int edits)
{
  std::mt19937 rng(42);
  return plan_edits(e, edits, 2, rng);
}

void apply_edits(nyMediaEdit *e, const std::vector<Edit> &edits)
{
  for (const Edit &x : edits) {
    if (x.insert)
      e->Insert(1, "x", x.at, -1, false);
    else
      e->Delete(x.at, x.at + 1, false);
  }
}

/* Microseconds per 1-char insert, then per 1-char delete, at random places. */
void time_inserts_and_deletes(nyMediaEdit *e, std::mt19937 &rng, double *insert_us, double *delete_us)
{
  std::vector<Edit> edits = plan_edits(e, piece_ops, 0, rng);
  double t = now_us();
  for (const Edit &x : edits) e->Insert(1, "y", x.at, -1, false);
  *insert_us = (now_us() - t) / piece_ops;
  edits = plan_edits(e, piece_ops, 1, rng);
  t = now_us();
  for (const Edit &x : edits) e->Delete(x.at, x.at + 1, false);
  *delete_us = (now_us() - t) / piece_ops;
}

/* Microseconds per operation of each piece on the edited editor. */
void time_pieces(nyMediaEdit *e, Figures &f)
{
  std::mt19937 rng(7);
  int *places = new int[piece_ops];
  auto draw = [&](int limit) {
    for (int i = 0; i < piece_ops; i++) places[i] = rng() % limit;
  };
  long sink = 0;
  double t;
  draw(e->LastPosition());
  t = now_us();
  for (int i = 0; i < piece_ops; i++) sink += nyMediaLine::find_by_position(e->LineRoot(), places[i])->positions;
  f.piece[TREE_DESCENT] = (now_us() - t) / piece_ops;
  draw(e->LineCount());
  nyMediaLine **lines = new nyMediaLine *[piece_ops];
  for (int i = 0; i < piece_ops; i++) lines[i] = nyMediaLine::find_by_line(e->LineRoot(), places[i]);
  t = now_us();
  for (int i = 0; i < piece_ops; i++) sink += lines[i]->line_start_position();
  f.piece[TREE_RANK] = (now_us() - t) / piece_ops;
  delete[] lines;
  draw(e->LastPosition());
  t = now_us();
  for (int i = 0; i < piece_ops; i++) {
    int s = 0;
    sink += e->FindSnip(places[i], 1, &s)->count + s;
  }
  f.piece[FIND_SNIP] = (now_us() - t) / piece_ops;
  t = now_us();
  for (int i = 0; i < piece_ops; i++) sink += e->GetCharacter(places[i]);
  f.piece[CHARACTER] = (now_us() - t) / piece_ops;
  delete[] places;
  GC_word gcs = GC_get_gc_no();
  time_inserts_and_deletes(e, rng, &f.piece[INSERT_ONLY], &f.piece[DELETE_ONLY]);
  // The same again inside one sequence that keeps no undo records.
  e->BeginEditSequence(false);
  time_inserts_and_deletes(e, rng, &f.piece[INSERT_NO_UNDO], &f.piece[DELETE_NO_UNDO]);
  e->EndEditSequence();
  f.piece_collections = GC_get_gc_no() - gcs;
  if (sink == 42) printf("unlikely\n");
}

/* Nanoseconds per read along a random cycle through the 64-byte lines of
   a block of `bytes`, each read giving the next address. */
double dependent_read_ns(size_t bytes)
{
  size_t n = bytes / 64;
  if (n < 2) n = 2;
  uint32_t *block = (uint32_t *)malloc(n * 64);
  uint32_t *order = (uint32_t *)malloc(n * sizeof(uint32_t));
  if (!block || !order) {
    free(block);
    free(order);
    return 0;
  }
  std::mt19937 rng(11);
  for (size_t i = 0; i < n; i++) order[i] = (uint32_t)i;
  for (size_t i = n - 1; i > 0; i--) std::swap(order[i], order[rng() % (i + 1)]);
  for (size_t i = 0; i < n; i++) block[order[i] * 16] = order[(i + 1) % n] * 16;
  const int reads = 2000000;
  uint32_t at = 0;
  for (int i = 0; i < reads / 4; i++) at = block[at];
  double t = now_us();
  for (int i = 0; i < reads; i++) at = block[at];
  double ns = (now_us() - t) * 1000.0 / reads;
  if (at == 1) printf("unlikely\n");
  free(block);
  free(order);
  return ns;
}

/* A document of `size` characters in lines of 50, built by insertion;
   *build_us receives the time per line. */
nyMediaEdit *build_document(int size, double *build_us)
{
  const int line_length = 50;  // 49 characters and a newline
  int lines = size / line_length;
  char line[line_length + 1];
  for (int i = 0; i < line_length - 1; i++) line[i] = 'a' + i % 26;
  line[line_length - 1] = '\n';
  line[line_length] = 0;
  nyMediaEdit *e = new nyMediaEdit();
  double t0 = now_us();
  for (int i = 0; i < lines; i++) e->Insert(line_length, line, e->LastPosition(), -1, false);
  if (build_us) *build_us = (now_us() - t0) / lines;
  return e;
}


Figures run(int size, int edits)
{
  Figures f = {size, 0, 0, 0, 0, 0, 0, 0, 0, {}};
  nyMediaEdit *e = build_document(size, &f.build_per_line);
  f.lines_before = e->LineCount();
  std::vector<Edit> plan = plan_random_edits(e, edits);
  GC_word gcs = GC_get_gc_no();
  double t1 = now_us();
  apply_edits(e, plan);
  double t2 = now_us();
  f.collections = GC_get_gc_no() - gcs;
  f.lines_after = e->LineCount();

  long sum = 0;
  for (int l = 0; l < e->LineCount(); l++) sum += e->PositionLine(e->LineStartPosition(l));
  double t3 = now_us();
  if (sum < 0) printf("impossible\n");
  f.edit_per_op = (t2 - t1) / edits;
  f.query_per_line = (t3 - t2) / e->LineCount();
  f.heap = (unsigned long)GC_get_heap_size();
  return f;
}

/* ------------------------------------------- the plan in three stores */

/* One string per line (each with its newline) and a Fenwick tree of their
   lengths: a position's line in one descent. */
class LeanStore {
 public:
  explicit LeanStore(const std::string &text)
  {
    size_t start = 0;
    while (start < text.size()) {
      size_t nl = text.find('\n', start);
      size_t end = nl == std::string::npos ? text.size() : nl + 1;
      lines.push_back(text.substr(start, end - start));
      start = end;
    }
    if (lines.empty()) lines.push_back("");
    n = (int)lines.size();
    tree.assign(n + 1, 0);
    for (int i = 0; i < n; i++) add(i, (int)lines[i].size());
    for (top = 1; top * 2 <= n; top *= 2) {}
  }
  void Insert(int p, char c)
  {
    int offset, i = find(p, &offset);
    lines[i].insert(lines[i].begin() + offset, c);
    add(i, 1);
  }
  void Delete(int p)
  {
    int offset, i = find(p, &offset);
    lines[i].erase(lines[i].begin() + offset);
    add(i, -1);
  }
  std::string Text() const
  {
    std::string t;
    for (const std::string &l : lines) t += l;
    return t;
  }

 private:
  void add(int i, int d)
  {
    for (i++; i <= n; i += i & -i) tree[i] += d;
  }
  /* The line holding position p, and p's offset in it. */
  int find(int p, int *offset)
  {
    int at = 0;
    for (int step = top; step; step >>= 1)
      if (at + step <= n && tree[at + step] <= p) {
        at += step;
        p -= tree[at];
      }
    if (at == n) {  // the very end
      at = n - 1;
      p += (int)lines[at].size();
    }
    *offset = p;
    return at;
  }
  std::vector<std::string> lines;
  std::vector<int> tree;
  int n, top;
};

/* The document's text: what build_document makes. */
std::string document_text(int size)
{
  nyMediaEdit *e = build_document(size, nullptr);
  int n = 0;
  char *t = e->GetText(0, -1, false, false, &n);
  return std::string(t, n);
}

double median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct StoreFigures {
  double model_us, lean_us, richedit_us;  // medians per edit
  bool same_text;
};

const int store_rounds = 5;
const int store_edits = 10000, richedit_edits = 1000;

StoreFigures compare_stores(int size)
{
  std::string text = document_text(size);
  std::vector<double> model, lean, rich;
  StoreFigures f = {0, 0, 0, true};
  LoadLibraryA("riched20.dll");
  for (int round = 0; round < store_rounds; round++) {
    nyMediaEdit *e = build_document(size, nullptr);
    std::vector<Edit> plan = plan_random_edits(e, store_edits);
    double t = now_us();
    apply_edits(e, plan);
    model.push_back((now_us() - t) / plan.size());

    LeanStore store(text);
    t = now_us();
    for (const Edit &x : plan) {
      if (x.insert)
        store.Insert(x.at, 'x');
      else
        store.Delete(x.at);
    }
    lean.push_back((now_us() - t) / plan.size());
    if (round == 0) {
      int n = 0;
      char *after = e->GetText(0, -1, false, false, &n);
      f.same_text = store.Text() == std::string(after, n);
    }

    HWND edit = CreateWindowExA(0, RICHEDIT_CLASSA, "", WS_POPUP | ES_MULTILINE, 0, 0, 600, 400, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    SendMessageA(edit, EM_EXLIMITTEXT, 0, 16 * 1024 * 1024);
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    int count = std::min<int>(richedit_edits, (int)plan.size());
    t = now_us();
    for (int i = 0; i < count; i++) {
      const Edit &x = plan[i];
      SendMessageA(edit, EM_SETSEL, x.at, x.at + (x.insert ? 0 : 1));
      SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(x.insert ? "x" : ""));
    }
    rich.push_back((now_us() - t) / count);
    DestroyWindow(edit);
  }
  f.model_us = median(model);
  f.lean_us = median(lean);
  f.richedit_us = median(rich);
  return f;
}

}  // namespace

int main()
{
  GC_registered_statics_only = 1;
  stand_in::install();
  nyInitializeToolkit(GetModuleHandleA(nullptr));
  nyEditorLibraryInit();

  const int sizes[] = {10000, 100000, 1000000};
  Figures f[3];
  for (int i = 0; i < 3; i++) f[i] = run(sizes[i], 10000);
  // The pieces run on documents made again in the same way, after the
  // figures above, so that their garbage does not weigh on those.
  for (int i = 0; i < 3; i++) {
    nyMediaEdit *e = build_document(sizes[i], nullptr);
    apply_edits(e, plan_random_edits(e, 10000));
    time_pieces(e, f[i]);
  }

  printf("text editor model: microseconds per operation (lines of 50 characters)\n");
  printf("%-34s %12s %12s %12s\n", "document size (characters)", "10^4", "10^5", "10^6");
  printf("%-34s %12.3f %12.3f %12.3f\n", "build: insert one line at the end", f[0].build_per_line,
         f[1].build_per_line, f[2].build_per_line);
  printf("%-34s %12.3f %12.3f %12.3f\n", "10,000 random 1-char edits", f[0].edit_per_op, f[1].edit_per_op,
         f[2].edit_per_op);
  printf("%-34s %12.3f %12.3f %12.3f\n", "position-to-line, every line", f[0].query_per_line,
         f[1].query_per_line, f[2].query_per_line);
  printf("%-34s %12.2f %12.2f %12.2f\n", "growth of log2(size) from 10^4", 1.0, log2(1e5) / log2(1e4),
         log2(1e6) / log2(1e4));
  printf("%-34s %12.2f %12.2f %12.2f\n", "growth of log2(lines) from 200", 1.0, log2(2e3) / log2(2e2),
         log2(2e4) / log2(2e2));
  printf("%-34s %12.2f %12.2f %12.2f\n", "growth if it were linear", 1.0, 10.0, 100.0);
  printf("%-34s %12.2f %12.2f %12.2f\n", "growth of the edit time", 1.0, f[1].edit_per_op / f[0].edit_per_op,
         f[2].edit_per_op / f[0].edit_per_op);
  printf("%-34s %12.2f %12.2f %12.2f\n", "growth of the query time", 1.0,
         f[1].query_per_line / f[0].query_per_line, f[2].query_per_line / f[0].query_per_line);
  printf("%-34s %12lu %12lu %12lu\n", "collections during the edits", f[0].collections, f[1].collections,
         f[2].collections);
  printf("%-34s %5d -> %-5d %5d -> %-5d %5d -> %-5d\n", "lines before -> after the edits", f[0].lines_before,
         f[0].lines_after, f[1].lines_before, f[1].lines_after, f[2].lines_before, f[2].lines_after);
  printf("%-34s %12lu %12lu %12lu\n", "heap after the edits (bytes)", f[0].heap, f[1].heap, f[2].heap);
  printf("pieces, microseconds each at %d random places (growth from 10^4 in brackets)\n", piece_ops);
  for (int k = 0; k < PIECE_COUNT; k++)
    printf("%-34s %12.3f %5.3f (%4.2f) %5.3f (%4.2f)\n", piece_names[k], f[0].piece[k], f[1].piece[k],
           f[1].piece[k] / f[0].piece[k], f[2].piece[k], f[2].piece[k] / f[0].piece[k]);
  printf("%-34s %12lu %12lu %12lu\n", "collections during the 1-char pieces", f[0].piece_collections,
         f[1].piece_collections, f[2].piece_collections);
  double read_ns[3];
  for (int i = 0; i < 3; i++) read_ns[i] = dependent_read_ns(f[i].heap);
  printf("the machine: one dependent read at random places of a block the size of the heap\n");
  printf("%-34s %12.1f %12.1f %12.1f\n", "  nanoseconds per read", read_ns[0], read_ns[1], read_ns[2]);
  printf("%-34s %12.2f %12.2f %12.2f\n", "  10^4 edit plus one read: growth", 1.0,
         (f[0].edit_per_op + (read_ns[1] - read_ns[0]) / 1000.0) / f[0].edit_per_op,
         (f[0].edit_per_op + (read_ns[2] - read_ns[0]) / 1000.0) / f[0].edit_per_op);
  printf("%-34s %12.1f %12.1f %12.1f\n", "  an edit, counted in such reads", f[0].edit_per_op * 1000.0 / read_ns[0],
         f[1].edit_per_op * 1000.0 / read_ns[1], f[2].edit_per_op * 1000.0 / read_ns[2]);

  StoreFigures st[3];
  for (int i = 0; i < 3; i++) st[i] = compare_stores(sizes[i]);
  printf("one plan of random 1-char edits in three stores: median microseconds per edit of %d rounds\n",
         store_rounds);
  printf("%-34s %12s %12s %12s\n", "document size (characters)", "10^4", "10^5", "10^6");
  printf("%-34s %12.3f %12.3f %12.3f\n", "  editor model", st[0].model_us, st[1].model_us, st[2].model_us);
  printf("%-34s %12.3f %12.3f %12.3f\n", "  lean line store", st[0].lean_us, st[1].lean_us, st[2].lean_us);
  printf("%-34s %12.3f %12.3f %12.3f\n", "  RichEdit control", st[0].richedit_us, st[1].richedit_us,
         st[2].richedit_us);
  printf("%-34s %12.2f %12.2f %12.2f\n", "  model / lean store (goal <= 2.5)", st[0].model_us / st[0].lean_us,
         st[1].model_us / st[1].lean_us, st[2].model_us / st[2].lean_us);
  printf("%-34s %12.4f %12.4f %12.4f\n", "  model / RichEdit (goal <= 0.01)", st[0].model_us / st[0].richedit_us,
         st[1].model_us / st[1].richedit_us, st[2].model_us / st[2].richedit_us);
  printf("%-34s %12s %12s %12s\n", "  model and lean store agree", st[0].same_text ? "yes" : "NO",
         st[1].same_text ? "yes" : "NO", st[2].same_text ? "yes" : "NO");
  return 0;
}
