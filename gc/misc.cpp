/* misc.cpp - the collector log "gc.log", warnings, aborts, queries and
   the heap report. */
#include "gc_priv.h"

#include <windows.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

// Formats the collector's messages, appends them to one log, and answers questions about the heap.
// Text is built in a stack buffer, checked for overrun and written whole; if the log cannot be
// opened or written, the process ends. Aborts and the default warning handler take the same path.
// The heap report recomputes root and free-list totals from the tables and flags a difference from
// the collector's running counters.
static HANDLE log_handle = INVALID_HANDLE_VALUE;

#define BUFSZ 1024
#define GUARD_BYTE 0x15

/* Last resort when the log cannot be opened: the process's error handle. */
static void write_stderr(const char *s)
{
  HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  DWORD written;
  if (h != INVALID_HANDLE_VALUE && h != NULL) WriteFile(h, s, (DWORD)strlen(s), &written, NULL);
}

static void open_log(void)
{
  if (log_handle != INVALID_HANDLE_VALUE) return;
  // CREATE_ALWAYS empties a log left by an earlier run; within this run the handle stays open, so
  // later text appends.
  log_handle = CreateFileA("gc.log", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, NULL);
  if (log_handle == INVALID_HANDLE_VALUE) {
    write_stderr("Open of log file failed\n");
    abort();
  }
}

// A short write counts as a failure. Failures here and in open_log call abort() directly, because
// GC_abort logs through this function and would recurse.
static void log_write(const char *buf, const char *failure)
{
  open_log();
  DWORD written;
  DWORD len = (DWORD)strlen(buf);
  if (!WriteFile(log_handle, buf, len, &written, NULL) || written != len) {
    write_stderr(failure);
    write_stderr("\n");
    abort();
  }
}

// buf needs BUFSZ + 1 bytes: buf[1024] holds the guard, just outside what vsnprintf may write.
// Longer text is cut to 1023 characters.
static void vformat(char *buf, const char *fmt, va_list args, const char *clobbered)
{
  buf[BUFSZ] = GUARD_BYTE;
  vsnprintf(buf, BUFSZ, fmt, args);
  buf[BUFSZ - 1] = 0;
  if (buf[BUFSZ] != GUARD_BYTE) GC_abort(clobbered);
}

void GC_printf(const char *fmt, ...)
{
  char buf[BUFSZ + 1];
  va_list args;
  va_start(args, fmt);
  vformat(buf, fmt, args, "GC_printf clobbered stack");
  va_end(args);
  log_write(buf, "write to stdout failed");
}

void GC_err_printf(const char *fmt, ...)
{
  char buf[BUFSZ + 1];
  va_list args;
  va_start(args, fmt);
  vformat(buf, fmt, args, "GC_err_printf clobbered stack");
  va_end(args);
  log_write(buf, "write to stderr failed");
}

void GC_abort(const char *msg)
{
  GC_err_printf("%s\n", msg);
  abort();
}

static void default_warn_proc(const char *msg, GC_word arg) { GC_err_printf(msg, arg); }

static GC_warn_proc current_warn_proc = default_warn_proc;

GC_warn_proc GC_set_warning_handler(GC_warn_proc fn)
{
  GC_warn_proc old = current_warn_proc;
  // Null selects the default, so GC_warn needs no check and the returned handler can be passed
  // back later to restore it.
  current_warn_proc = fn ? fn : default_warn_proc;
  return old;
}

void GC_warn(const char *msg, word arg) { current_warn_proc(msg, arg); }

/* ------------------------------------------------------------ queries */

static void add_block_space(struct hblk *h, word client)
{
  word *total = (word *)client;
  // A block of small objects counts whole, however few are live: one cut into 2-word objects adds
  // 4096 bytes.
  word sz = HDR(h)->hb_sz;
  *total += sz > MAXOBJSZ ? OBJ_SZ_TO_BLOCKS(sz) * HBLKSIZE : HBLKSIZE;
}

size_t GC_in_use_bytes(void)
{
  word total = 0;
  if (GC_is_initialized) GC_apply_to_all_blocks(add_block_space, (word)&total);
  return total;
}

size_t GC_get_heap_size(void) { return GC_heapsize; }

GC_word GC_get_gc_no(void) { return GC_gc_no; }

/* -------------------------------------------------------- heap report */

static void print_static_roots(void)
{
  word total = 0;
  GC_printf("***Static roots:\n");
  for (int i = 0; i < GC_n_root_sets; i++) {
    GC_printf("From 0x%lx to 0x%lx ", (word)GC_static_roots[i].r_start, (word)GC_static_roots[i].r_end);
    if (GC_static_roots[i].r_tmp) GC_printf(" (temporary)\n");
    else GC_printf("\n");
    total += (word)(GC_static_roots[i].r_end - GC_static_roots[i].r_start);
  }
  GC_printf("Total size: %ld\n", total);
  if (total != GC_root_size) GC_printf("GC_root_size incorrect: %ld!!\n", total);
}

static void print_heap_sects(void)
{
  GC_printf("\n***Heap sections:\n");
  GC_printf("Total heap size: %lu\n", GC_heapsize);
  for (word i = 0; i < GC_n_heap_sects; i++) {
    ptr_t start = GC_heap_sects[i].hs_start;
    word len = GC_heap_sects[i].hs_bytes;
    word nbl = 0;
    // Asking for one page at a time keeps each answer about h alone; a longer length would also
    // report stack-list hits further on.
    for (struct hblk *h = (struct hblk *)start; (ptr_t)h < start + len; h++)
      if (GC_is_black_listed(h, HBLKSIZE)) nbl++;
    GC_printf("Section %ld from 0x%lx to 0x%lx ", i, (word)start, (word)(start + len));
    GC_printf("%lu/%lu blacklisted\n", nbl, divHBLKSZ(len));
  }
}

static void print_hblkfreelist(void)
{
  word total_free = 0;
  GC_printf("\n***Free blocks:\n");
  for (int i = 0; i <= N_HBLK_FLS; i++) {
    struct hblk *h = GC_hblkfreelist[i];
    if (h != 0) GC_printf("Free list %ld:\n", (long)i);
    while (h != 0) {
      hdr *hhdr = HDR(h);
      // In a free block hb_sz is in bytes; in a block in use it is in words.
      word sz = hhdr->hb_sz;
      GC_printf("\t0x%lx size %lu ", (word)h, sz);
      total_free += sz;
      if (GC_is_black_listed(h, HBLKSIZE) != 0) GC_printf("start black listed\n");
      else if (GC_is_black_listed(h, sz) != 0) GC_printf("partially black listed\n");
      else GC_printf("not black listed\n");
      h = hhdr->hb_next;
    }
  }
  if (total_free != GC_large_free_bytes)
    GC_printf("GC_large_free_bytes = %lu (INCONSISTENT!!)\n", GC_large_free_bytes);
  GC_printf("Total of %lu bytes on free list\n", total_free);
}

struct block_totals {
  word blocks;
  word bytes;
};

static void print_block_descr(struct hblk *h, word client)
{
  hdr *hhdr = HDR(h);
  word bytes = WORDS_TO_BYTES(hhdr->hb_sz);
  word marks = 0;
  // An uncollectable block has all its bits set by the sweep, so there the count is not the number
  // of live objects.
  for (int i = 0; i < MARK_BITS_SZ; i++) marks += (word)__builtin_popcountl(hhdr->hb_marks[i]);
  GC_printf("(%lu:%lu,%lu)", (word)hhdr->hb_obj_kind, bytes, marks);
  struct block_totals *t = (struct block_totals *)client;
  t->blocks++;
  // Rounds up to whole blocks: 48 bytes count as 4096, and 6000 as 8192.
  t->bytes += (bytes + HBLKSIZE - 1) & ~(word)HBLKMASK;
}

static void print_block_list(void)
{
  struct block_totals t = {0, 0};
  GC_printf("\n***Blocks in use:\n");
  GC_printf("(kind(0=ptrfree,1=normal,2=unc.,3=stubborn):size_in_bytes, #_marks_set)\n");
  GC_apply_to_all_blocks(print_block_descr, (word)&t);
  GC_printf("\nblocks = %lu, bytes = %lu\n", t.blocks, t.bytes);
}

void GC_dump_heap(void)
{
  // The section and free-list reports read the black list tables, whose pointers are null until
  // set up.
  if (!GC_is_initialized) GC_init();
  print_static_roots();
  print_heap_sects();
  print_hblkfreelist();
  print_block_list();
}
