/* Runs one use of the collector named on the command line. Misuses end
   the process with the collector's message in gc.log; the other modes
   exit with 0 when the collector behaved, else with a status naming the
   failed check. */
#include "gc_priv.h"

#include <stdio.h>
#include <string.h>

static void *roots[1024];
static int hook_calls = 0;
static void count_hook() { hook_calls++; }
static int fin = 0;
static void count_fin(void *, void *) { fin++; }

/* Registered or not depending on the mode. */
static void *volatile plain_static;

static void __attribute__((noinline)) park_in_plain_static()
{
  void *p = GC_alloc(64);
  GC_register_finalizer(p, count_fin, 0, 0, 0);
  plain_static = p;
}

static void __attribute__((noinline)) scrub()
{
  volatile char buf[32768];
  for (size_t i = 0; i < sizeof buf; i++) buf[i] = 0;
}

static int out_of_memory()
{
  GC_add_root_range(roots, roots + 1024);
  GC_out_of_memory_hook = count_hook;
  const size_t chunk = 32u << 20;
  int n = 0;
  while (n < 1024) {
    void *p = GC_alloc_ptrfree(chunk);
    if (p == 0) break;
    roots[n++] = p;
  }
  if (n == 0 || n == 1024) return 10;
  if (hook_calls != 1) return 11;
  /* Everything dropped, the heap serves the same request again. */
  for (int i = 0; i < n; i++) roots[i] = 0;
  GC_collect_now();
  if (GC_alloc_ptrfree(chunk) == 0) return 12;
  if (GC_alloc(100) == 0) return 13;
  GC_dump_heap();
  return 0;
}

/* A hook that gives back a chunk it holds: the request that found no room
   is tried again and served, without the warning. */
static void *held_back = 0;
static void give_back_hook()
{
  hook_calls++;
  GC_free_object(held_back);
  held_back = 0;
}
static int warnings = 0;
static void count_warning(const char *, GC_word) { warnings++; }

static int hook_gives_back()
{
  GC_add_root_range(roots, roots + 1024);
  GC_add_root_range(&held_back, &held_back + 1);
  const size_t chunk = 32u << 20;
  held_back = GC_alloc_ptrfree(chunk);
  int n = 0;
  while (n < 1024 && (roots[n] = GC_alloc_ptrfree(chunk)) != 0) n++;
  if (n == 0 || n == 1024) return 80;
  GC_set_warning_handler(count_warning);
  GC_out_of_memory_hook = give_back_hook;
  void *p = GC_alloc_ptrfree(chunk);
  if (p == 0 || hook_calls != 1 || warnings != 0) return 81;
  /* nothing left to give back: null after the warning */
  if (GC_alloc_ptrfree(chunk) != 0 || hook_calls != 2 || warnings != 1) return 82;
  return 0;
}

/* Bytes in the runs on the free lists: all of GC_large_free_bytes. */
static word listed_free_bytes()
{
  word total = 0;
  for (int i = 1; i <= N_HBLK_FLS; i++)
    for (struct hblk *h = GC_hblkfreelist[i]; h != 0; h = HDR(h)->hb_next) total += HDR(h)->hb_sz;
  return total;
}

/* Scratch memory and free headers used up, and the OS gives no more: a
   run is still split, the header of its rest made in a block taken from
   the heap; runs that cannot be split or given counts stay on the free
   lists, where freeing a neighbour finds them. */
static int no_scratch_left()
{
  GC_add_root_range(roots, roots + 1024);
  roots[0] = GC_alloc(64);
  /* one run across several 4 MB regions, with no counts yet */
  if (!GC_expand_heap(3000)) return 40;
  struct hblk *big = GC_hblkfreelist[N_HBLK_FLS];
  while (big != 0 && HDR(big)->hb_sz < 3000 * HBLKSIZE) big = HDR(big)->hb_next;
  if (big == 0) return 41;
  word big_bytes = HDR(big)->hb_sz;
  while (GC_expand_heap(1)) {
  }
  while (GC_scratch_alloc(64) != 0) {
  }
  /* the free headers too: an interior block of a free run takes them */
  while (GC_install_header(big + 1) != 0) SET_HDR(big + 1, 0);
  if (listed_free_bytes() != GC_large_free_bytes) return 42;

  const word requests[] = {BYTES_TO_WORDS(big_bytes), BYTES_TO_WORDS(HBLKSIZE)};
  struct hblk *got = 0;
  for (word words : requests) {
    got = GC_alloc_block(words, GC_PTRFREE, 0);
    if (listed_free_bytes() != GC_large_free_bytes) return 44;
  }
  if (got == 0) return 43;
  /* freeing a neighbour joins runs through the lists */
  GC_collect_now();
  return listed_free_bytes() == GC_large_free_bytes ? 0 : 45;
}

/* The address space used up, and the only free run black-listed but for
   its first page: a pointer-holding request takes the black-listed pages
   rather than report out of memory with room left. */
static int black_listed_room()
{
  GC_add_root_range(roots, roots + 1024);
  GC_out_of_memory_hook = count_hook;
  int n = 0;
  for (size_t chunk = 32u << 20; chunk >= HBLKSIZE; chunk /= 2)
    while (n < 1024 && (roots[n] = GC_alloc_ptrfree(chunk)) != 0) n++;
  if (n < 2 || n == 1024) return 50;
  /* give one 32 MB chunk back */
  const word chunk_bytes = 32u << 20;
  volatile word hidden = ~(word)roots[0];
  GC_free_object(roots[0]);
  roots[0] = 0;
  if (GC_large_free_bytes < chunk_bytes) return 51;
  for (int pass = 0; pass < 2; pass++) {
    for (word a = ~hidden + HBLKSIZE; a < ~hidden + chunk_bytes; a += HBLKSIZE) GC_add_to_black_list_stack(a);
    if (pass == 0) GC_promote_black_lists();
  }
  hook_calls = 0;
  void *p = GC_alloc(5 * HBLKSIZE);
  if (p == 0 || hook_calls != 0) return 52;
  if ((word)p < ~hidden || (word)p >= ~hidden + chunk_bytes) return 53;
  roots[0] = p;
  return GC_alloc(100) != 0 ? 0 : 54;
}

/* Fills the address space with pointer-free chunks held in roots, from
   32 MB down to 64 KB (the rest is left to the collector's own tables);
   answers how many. */
static int fill_address_space()
{
  int n = 0;
  for (size_t chunk = 32u << 20; chunk >= 16 * HBLKSIZE; chunk /= 2)
    while (n < 1024 && (roots[n] = GC_alloc_ptrfree(chunk)) != 0) n++;
  return n;
}

/* Small objects that the start of each collection drops, one at a time:
   every collection at the limit finds room for one more object. */
#define TRICKLE 1000
static void *trickle[TRICKLE];
static int trickle_next = 0;
static void drop_one() { if (trickle_next < TRICKLE) trickle[trickle_next++] = 0; }
#define KEPT (1u << 20)
static void *kept[KEPT];

/* At the limit a program that keeps all it makes runs out after a
   collection or two at most, not after a collection for every object the
   last one freed. */
static int limit_trickle()
{
  GC_add_root_range(roots, roots + 1024);
  GC_add_root_range(trickle, trickle + TRICKLE);
  GC_add_root_range(kept, kept + KEPT);
  GC_out_of_memory_hook = count_hook;
  for (int i = 0; i < TRICKLE; i++) trickle[i] = GC_alloc(64);
  int n = fill_address_space();
  if (n < 2 || n == 1024) return 60;
  /* the smallest chunk makes room for a few objects first */
  GC_free_object(roots[n - 1]);
  roots[n - 1] = 0;
  hook_calls = 0;
  GC_collect_start_hook = drop_one;
  GC_word before = GC_get_gc_no();
  word k = 0;
  while (k < KEPT && (kept[k] = GC_alloc(64)) != 0) k++;
  GC_word collections = GC_get_gc_no() - before;
  GC_collect_start_hook = 0;
  if (k == KEPT || hook_calls != 1) return 61;
  if (collections > 3) {
    printf("%lu collections at the limit\n", (unsigned long)collections);
    return 62;
  }
  /* everything dropped, the heap serves again */
  memset(kept, 0, sizeof kept);
  memset(roots, 0, sizeof roots);
  GC_collect_now();
  return GC_alloc_ptrfree(32u << 20) != 0 && GC_alloc(64) != 0 ? 0 : 63;
}

/* At the limit a program whose collections each give back much of the
   heap goes on: a ring of small objects replaced one by one. Its blocks
   come from free runs that must be split while the OS gives no memory for
   the headers of their rests. */
static int limit_churn()
{
  GC_add_root_range(roots, roots + 1024);
  GC_out_of_memory_hook = count_hook;
  int n = fill_address_space();
  if (n < 3 || n == 1024) return 70;
  hook_calls = 0;
  GC_free_object(roots[0]);
  GC_free_object(roots[1]);
  roots[0] = roots[1] = 0;
  const word ring_size = 1u << 18;
  void **ring = (void **)GC_alloc(ring_size * sizeof(void *));
  if (ring == 0) return 71;
  roots[0] = ring;
  GC_word before = GC_get_gc_no();
  for (word i = 0; GC_get_gc_no() - before < 8; i++) {
    void *p = GC_alloc(64);
    if (p == 0) {
      printf("null with %lu bytes free in the heap\n", (unsigned long)GC_large_free_bytes);
      return 72;
    }
    ring[i % ring_size] = p;
  }
  return hook_calls == 0 ? 0 : 73;
}

/* With a displacement that is no multiple of a word registered, marking
   takes its general path: a heap word at that displacement keeps its object,
   one at another odd offset does not, and a long list is marked whole. */
static int fin_at_2 = 0, fin_at_1 = 0;
static void count_fin_into(void *, void *data) { ++*(int *)data; }

static void __attribute__((noinline)) hold_at_offsets()
{
  char *a = (char *)GC_alloc(16), *b = (char *)GC_alloc(16);
  GC_register_finalizer(a, count_fin_into, &fin_at_2, 0, 0);
  GC_register_finalizer(b, count_fin_into, &fin_at_1, 0, 0);
  void **holder = (void **)GC_alloc(16);
  holder[0] = a + 2;
  holder[1] = b + 1;
  roots[0] = holder;
  void *list = 0;
  for (int i = 0; i < 100000; i++) {
    void **cell = (void **)GC_alloc(12);
    cell[0] = (void *)(word)(2 * i + 1);
    cell[1] = list;
    list = cell;
  }
  roots[1] = list;
}


static int odd_displacement()
{
  GC_add_root_range(roots, roots + 1024);
  GC_register_displacement(2);
  hold_at_offsets();
  scrub();
  GC_collect_now();
  GC_collect_now();
  if (fin_at_2 != 0) return 40;
  if (fin_at_1 != 1) return 41;
  int n = 0;
  for (void **cell = (void **)roots[1]; cell; cell = (void **)cell[1], n++)
    if (!GC_is_object_marked(cell)) return 42;
  return n == 100000 ? 0 : 43;
}

int main(int argc, char **argv)
{
  const char *mode = argc > 1 ? argv[1] : "";
  GC_registered_statics_only = strcmp(mode, "data-sections") != 0;
  if (!strcmp(mode, "stubborn-twice")) {
    void *p = GC_alloc_stubborn(16);
    GC_end_stubborn_change(p);
    GC_end_stubborn_change(p);
  } else if (!strcmp(mode, "stubborn-unknown")) {
    GC_end_stubborn_change(GC_alloc(16));
  } else if (!strcmp(mode, "bad-displacement")) {
    GC_register_displacement(508);
  } else if (!strcmp(mode, "cleanup-not-start")) {
    GC_native_register_cleanup((char *)GC_alloc(32) + 8);
  } else if (!strcmp(mode, "cleanup-twice")) {
    void *p = GC_alloc(32);
    GC_native_register_cleanup(p);
    GC_native_register_cleanup(p);
  } else if (!strcmp(mode, "link-unaligned")) {
    char *p = (char *)GC_alloc(32);
    GC_general_register_disappearing_link((void **)(p + 2), 0);
  } else if (!strcmp(mode, "out-of-memory")) {
    return out_of_memory();
  } else if (!strcmp(mode, "no-scratch-left")) {
    return no_scratch_left();
  } else if (!strcmp(mode, "black-listed-room")) {
    return black_listed_room();
  } else if (!strcmp(mode, "hook-gives-back")) {
    return hook_gives_back();
  } else if (!strcmp(mode, "limit-trickle")) {
    return limit_trickle();
  } else if (!strcmp(mode, "odd-displacement")) {
    return odd_displacement();
  } else if (!strcmp(mode, "limit-churn")) {
    return limit_churn();
  } else if (!strcmp(mode, "section-limit")) {
    /* More heap sections than the table holds: growth fails, the heap
       goes on working. */
    GC_add_root_range(roots, roots + 1024);
    roots[0] = GC_alloc(64);
    int grown = 0;
    while (grown < 4200 && GC_expand_heap(1)) grown++;
    if (grown == 4200) return 30;
    for (int i = 1; i < 1000; i++) roots[i] = GC_alloc(16 + i % 500);
    GC_collect_now();
    if (GC_alloc(100) == 0) return 31;
    if (GC_alloc_ptrfree(64u << 20) != 0) return 32; /* would need a section */
    return 0;
  } else if (!strcmp(mode, "data-sections")) {
    /* Statics not registered: writable data regions are scanned. */
    park_in_plain_static();
    scrub();
    GC_collect_now();
    GC_collect_now();
    if (fin != 0) return 20;
    plain_static = 0;
    scrub();
    GC_collect_now();
    GC_collect_now();
    return fin == 1 ? 0 : 21;
  } else {
    fprintf(stderr, "unknown mode %s\n", mode);
    return 99;
  }
  return 0; /* not reached for misuses */
}
