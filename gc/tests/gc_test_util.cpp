/*
 * Supports the collector's tests with start-up code, stack scrubbing and a cross-check of the
 * heap's bookkeeping. The check reaches the same totals by separate routes: it sums the free
 * lists, walks the sections run by run, and compares the results with each other and with the
 * collector's counters. Each mismatch adds a line to the returned text, so a test that compares it
 * with an empty string shows them together.
 */
#include "gc_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cstdio>
#include <vector>

GC_word gc_no_after_init = 0;

void __attribute__((noinline)) scrub_stack()
{
  // Volatile, since stores to a buffer that is not read again could otherwise be dropped.
  volatile char buf[48 * 1024];
  for (size_t i = 0; i < sizeof buf; i++) buf[i] = 0;
  /* Scratch registers may still hold the last pointers handled. */
  __asm__ volatile("xorl %%eax, %%eax\n\txorl %%ecx, %%ecx\n\txorl %%edx, %%edx" : : "r"(buf) : "eax", "ecx", "edx", "memory");
}


void count_finalizer(void *, void *data) { ++*(int *)data; }

bool in_free_block(const void *p)
{
  struct hblk *h = HBLKPTR(p);
  // A later block of a free run has no entry, so the run before it decides: it must be free and
  // reach past p.
  if (HDR(h) == 0) {
    struct hblk *start = GC_prev_block(h);
    if (start == 0) return false;
    hdr *hh = HDR(start);
    return HBLK_IS_FREE(hh) && (word)p < (word)start + hh->hb_sz;
  }
  hdr *hh = HDR(h);
  return !IS_FORWARDING_ADDR_OR_NIL(hh) && HBLK_IS_FREE(hh);
}

static std::string fmt(const char *f, unsigned long a, unsigned long b = 0)
{
  char buf[200];
  snprintf(buf, sizeof buf, f, a, b);
  return buf;
}

std::string heap_problems()
{
  std::string out;
  /* Free lists of runs. */
  word total_free = 0;
  for (int i = 1; i <= N_HBLK_FLS; i++) {
    struct hblk *prev = 0;
    for (struct hblk *h = GC_hblkfreelist[i]; h != 0; h = HDR(h)->hb_next) {
      hdr *hh = HDR(h);
      // The link to the next run is in the header, so without one the list cannot be followed.
      if (IS_FORWARDING_ADDR_OR_NIL(hh)) {
        out += fmt("free run 0x%lx has no header\n", (word)h);
        break;
      }
      if (!HBLK_IS_FREE(hh)) out += fmt("run 0x%lx on free list %lu is not free\n", (word)h, i);
      if (hh->hb_prev != prev) out += fmt("free run 0x%lx has a bad back link\n", (word)h);
      if (GC_hblk_fl_from_blocks(hh->hb_sz / HBLKSIZE) != i)
        out += fmt("free run 0x%lx is on the wrong list %lu\n", (word)h, i);
      total_free += hh->hb_sz;
      prev = h;
    }
  }
  // The expected answer is the first non-empty list from n up, or 0. With only lists 3 and 7
  // filled, 4 must give 7 and 8 must give 0.
  for (int n = 1; n <= N_HBLK_FLS + 1; n++) {
    int first = 0;
    for (int i = n; i <= N_HBLK_FLS && !first; i++)
      if (GC_hblkfreelist[i] != 0) first = i;
    if (GC_next_free_list(n) != first)
      out += fmt("the first free list from %lu is %lu, the bits say otherwise\n", n, first);
  }
  if (total_free != GC_large_free_bytes)
    out += fmt("free runs hold %lu bytes, counter says %lu\n", total_free, GC_large_free_bytes);

  /* Every block of every section, in address order. */
  std::vector<std::pair<word, word>> sects;
  for (word i = 0; i < GC_n_heap_sects; i++)
    sects.push_back({(word)GC_heap_sects[i].hs_start, GC_heap_sects[i].hs_bytes});
  // Pairs sort by start address first, which the joining of adjacent sections below needs.
  std::sort(sects.begin(), sects.end());
  word in_use = 0, free_seen = 0, heap = 0;
  std::map<hdr *, word> header_owner; /* every run has its own header */
  for (size_t s = 0; s < sects.size();) {
    word start = sects[s].first, end = start + sects[s].second;
    heap += sects[s].second;
    /* Adjacent sections form one stretch: runs may cross them. */
    while (s + 1 < sects.size() && sects[s + 1].first == end) {
      end += sects[s + 1].second;
      heap += sects[s + 1].second;
      s++;
    }
    s++;
    word a = start;
    while (a < end) {
      hdr *hh = HDR(a);
      // A null or a count here leaves no length to step by, so the rest of this stretch is
      // skipped.
      if (IS_FORWARDING_ADDR_OR_NIL(hh)) {
        out += fmt("block 0x%lx starts no run (entry %lu)\n", a, (word)hh);
        break;
      }
      auto owner = header_owner.emplace(hh, a);
      if (!owner.second) out += fmt("runs 0x%lx and 0x%lx share one header\n", owner.first->second, a);
      word bytes;
      if (HBLK_IS_FREE(hh)) {
        bytes = hh->hb_sz;
        for (word b = a + HBLKSIZE; b < a + bytes; b += HBLKSIZE)
          if (HDR(b) != 0) {
            out += fmt("block 0x%lx inside a free run has an entry\n", b);
            break;
          }
        free_seen += bytes;
      } else {
        // hb_sz is in bytes for a free run but in words for one in use, where it is the object
        // size. With 4096-byte blocks, a 9000-byte object rounds up to 12288 bytes, a 16-byte one
        // to a single block.
        bytes = (WORDS_TO_BYTES(hh->hb_sz) + HBLKSIZE - 1) & ~(word)HBLKMASK;
        // Later blocks hold their distance from the start in blocks, capped at MAX_JUMP: the
        // second holds 1.
        for (word b = a + HBLKSIZE, n = 1; b < a + bytes; b += HBLKSIZE, n++)
          if ((word)HDR(b) != (n > MAX_JUMP ? MAX_JUMP : n)) {
            out += fmt("block 0x%lx of a run holds a wrong count\n", b);
            break;
          }
        in_use += bytes;
      }
      // A zero length would leave the walk at the same address forever.
      if (bytes == 0) {
        out += fmt("run 0x%lx has length 0\n", a);
        break;
      }
      a += bytes;
    }
  }
  if (heap != GC_heapsize) out += fmt("sections hold %lu bytes, heap size is %lu\n", heap, GC_heapsize);
  if (free_seen != total_free) out += fmt("walk saw %lu free bytes, lists hold %lu\n", free_seen, total_free);
  if (in_use != GC_in_use_bytes()) out += fmt("walk saw %lu bytes in use, query says %lu\n", in_use, GC_in_use_bytes());

  /* Free objects sit at object starts in blocks of their kind and size. */
  for (int k = 0; k < GC_KINDS; k++)
    for (word sz = 1; sz <= MAXOBJSZ; sz++)
      for (word *p = (word *)GC_fast.freelist[k][sz]; p != 0; p = (word *)*p) {
        hdr *hh = HDR(p);
        if (IS_FORWARDING_ADDR_OR_NIL(hh) || HBLK_IS_FREE(hh) || hh->hb_sz != sz || hh->hb_obj_kind != k ||
            GC_object_start(p) != p) {
          out += fmt("free object 0x%lx of size %lu is misplaced\n", (word)p, sz);
          // The next link is the object's own first word, so a misplaced object ends the list.
          break;
        }
      }

  word roots = 0;
  for (int i = 0; i < GC_n_root_sets; i++) roots += (word)(GC_static_roots[i].r_end - GC_static_roots[i].r_start);
  if (roots != GC_root_size) out += fmt("root sets cover %lu bytes, GC_root_size is %lu\n", roots, GC_root_size);
  return out;
}

int main(int argc, char **argv)
{
  // Set before start-up, so that statics count as roots only once a test registers them.
  GC_registered_statics_only = 1;
  GC_init();
  gc_no_after_init = GC_get_gc_no();
  scrub_stack();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
