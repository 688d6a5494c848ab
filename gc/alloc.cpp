/* alloc.cpp - allocation by kind (general path behind the inline fast
   path), the size map, stubborn objects, explicit freeing, native
   objects, stack clearing, collection control and initialisation. */
#include "gc_priv.h"

#include <stdlib.h>

struct GC_fast_state GC_fast;
struct GC_arrays_s GC_arrays;
unsigned short GC_size_map[MAXOBJBYTES + 1];

/* Descriptor 0 with the length added scans the whole object; without
   it, nothing. */
GC_object_kind GC_obj_kinds[GC_KINDS] = {
    {GC_fast.freelist[GC_PTRFREE], 0, 0, 0, 0},
    {GC_fast.freelist[GC_NORMAL], 0, 0, 1, 1},
    {GC_fast.freelist[GC_UNCOLLECTABLE], 0, 0, 1, 1},
    {GC_fast.freelist[GC_STUBBORN], 0, 0, 1, 1},
    {GC_fast.freelist[GC_FILLED], 0, 0, 1, 0},
};

int GC_registered_statics_only = 0;

GC_hook_proc GC_collect_start_hook = 0;
GC_hook_proc GC_collect_end_hook = 0;
GC_hook_proc GC_out_of_memory_hook = 0;
GC_push_last_roots_proc GC_push_last_roots_hook = 0;
GC_hook_proc GC_eager_level_hook = 0;
GC_hook_proc GC_finalization_end_hook = 0;

char *GC_stackbottom = 0;
GC_word GC_free_space_divisor = 4;
word GC_gc_no = 0;
int GC_is_initialized = 0;
word GC_fail_count = 0;

/* Largest request the general path considers: beyond it the block
   arithmetic would wrap, and no such run could exist anyway. */
#define MAX_REQUEST_BYTES ((word)0x7ff00000)

/* --------------------------------------------------------- size map */

static void init_size_map(void)
{
  for (word i = 0; i <= 4; i++) GC_size_map[i] = 1;
  for (word i = 5; i <= 64; i++) GC_size_map[i] = (unsigned short)((ROUNDED_UP_WORDS(i) + 1) & ~(word)1);
}

/* Fills the entries around a first request so that few size classes
   exist and objects fill their blocks well. */
void GC_extend_size_map(word bytes)
{
  word word_sz = ROUNDED_UP_WORDS(bytes);
  word byte_sz = WORDS_TO_BYTES(word_sz);
  word smaller_than_i = byte_sz - (byte_sz >> 3);
  word much_smaller_than_i = byte_sz - (byte_sz >> 2);
  word low_limit;
  if (GC_size_map[smaller_than_i] == 0) {
    low_limit = much_smaller_than_i;
    while (GC_size_map[low_limit] != 0) low_limit++;
  } else {
    low_limit = smaller_than_i + 1;
    while (GC_size_map[low_limit] != 0) low_limit++;
    word_sz = ROUNDED_UP_WORDS(low_limit);
    word_sz += word_sz >> 3;
    if (word_sz < ROUNDED_UP_WORDS(bytes)) word_sz = ROUNDED_UP_WORDS(bytes);
  }
  word_sz = (word_sz + 1) & ~(word)1;
  if (word_sz > MAXOBJSZ) word_sz = MAXOBJSZ;
  {
    word number_of_objs = HBLK_WORDS / word_sz;
    word_sz = (HBLK_WORDS / number_of_objs) & ~(word)1;
  }
  byte_sz = WORDS_TO_BYTES(word_sz);
  for (word i = low_limit; i <= byte_sz && i <= MAXOBJBYTES; i++) GC_size_map[i] = (unsigned short)word_sz;
}

/* ---------------------------------------------------- stubborn objects */

/* The changing list: a pointer-free array, so it keeps nothing alive. */
static struct {
  void **list;
  void **pos;
  void **limit;
} changing = {0, 0, 0};

#define INITIAL_CHANGING_LIST 10

static void stubborn_init(void)
{
  void **l = (void **)GC_alloc_ptrfree(INITIAL_CHANGING_LIST * sizeof(void *));
  if (l == 0) GC_exit_startup("Can't start up: not enough memory\n");
  memset(l, 0, INITIAL_CHANGING_LIST * sizeof(void *));
  changing.list = changing.pos = l;
  changing.limit = l + INITIAL_CHANGING_LIST;
}

static int compact_changing_list(void)
{
  word old_size = (word)(changing.limit - changing.list);
  word count = 0;
  for (void **p = changing.list; p < changing.limit; p++)
    if (*p != 0) count++;
  word new_size = old_size < 2 * count ? 2 * count : old_size;
  if (new_size < INITIAL_CHANGING_LIST) new_size = INITIAL_CHANGING_LIST;
  void **new_list = (void **)GC_alloc_ptrfree(new_size * sizeof(void *));
  if (new_list == 0) return 0;
  memset(new_list, 0, new_size * sizeof(void *));
  /* The allocation may have collected and cleared entries: copy now. */
  void **q = new_list;
  for (void **p = changing.list; p < changing.limit; p++)
    if (*p != 0) *q++ = *p;
  changing.list = new_list;
  changing.limit = new_list + new_size;
  changing.pos = q;
  return 1;
}

static int record_changing(void *obj)
{
  if (changing.pos < changing.limit && *changing.pos != 0) changing.pos++;
  if (changing.pos >= changing.limit) {
    if (!compact_changing_list()) return 0;
  }
  *changing.pos = obj;
  return 1;
}

void GC_end_stubborn_change(void *obj)
{
  if (changing.list != 0) {
    for (void **p = changing.pos < changing.limit ? changing.pos : changing.limit - 1; p >= changing.list; p--) {
      if (*p == obj) {
        *p = 0;
        return;
      }
    }
  }
  GC_err_printf("Bad arg to GC_end_stubborn_change: 0x%lx\n", (word)obj);
  GC_abort("Bad arg to GC_end_stubborn_change");
}

/* At the end of a collection: entries of dead objects go. */
void GC_clear_changing_list(void)
{
  for (void **p = changing.list; p != 0 && p < changing.limit; p++)
    if (*p != 0 && !GC_is_marked((ptr_t)*p)) *p = 0;
}

/* ------------------------------------------------------ stack clearing */

#define CLEAR_SLOP 400
#define HIGH_WATER_SLOP 4000
#define HIGH_WATER_DEGRADE 200
#define CLEAR_THRESHOLD 100000

static word high_water = 0;
static word min_sp = 0;
static word stack_last_cleared = 0;
static word words_allocd_at_reset = 0;

/* Zeroes the stack from just below its own frame down to `limit`: the
   block taken off the stack spans that range, and one string store
   clears it. */
static void *__attribute__((noinline)) clear_stack_inner(void *arg, word limit)
{
  word here = (word)__builtin_frame_address(0);
  if (here > limit) {
    word n = (here - limit + 64) & ~(word)15;
    void *block = __builtin_alloca(n);
    word count = n / sizeof(word);
    __asm__ volatile("cld\n\trep stosl" : "+D"(block), "+c"(count) : "a"(0) : "memory", "cc");
  }
  return arg;
}

void *GC_clear_stack(void *arg)
{
  word sp = GC_approx_sp();
  if (GC_gc_no != stack_last_cleared) {
    if (stack_last_cleared == 0) high_water = (word)GC_stackbottom;
    min_sp = high_water;
    stack_last_cleared = GC_gc_no;
    words_allocd_at_reset = GC_words_allocd;
  }
  high_water += HIGH_WATER_DEGRADE + HIGH_WATER_SLOP;
  if (sp < high_water) high_water = sp;
  high_water -= HIGH_WATER_SLOP;
  word limit = min_sp - CLEAR_SLOP;
  if (sp > limit) {
    limit &= ~(word)0xf;
    min_sp = sp;
    return clear_stack_inner(arg, limit);
  }
  if (WORDS_TO_BYTES(GC_words_allocd - words_allocd_at_reset) > CLEAR_THRESHOLD) {
    min_sp = sp - CLEAR_THRESHOLD / 4;
    if (min_sp < high_water) min_sp = high_water;
    words_allocd_at_reset = GC_words_allocd;
  }
  return arg;
}

/* --------------------------------------------------------- allocation */

static void *alloc_large(word bytes, int kind)
{
  word words = ROUNDED_UP_WORDS(bytes);
  word n = OBJ_SZ_TO_BLOCKS(words);
  struct hblk *h;
  unsigned flags = 0;
  word heap_before = GC_heapsize;
  while ((h = GC_alloc_block(words, kind, flags)) == 0) {
    /* The heap grew and still no run is free of black-listed pages
       (pages 64 MB apart share a bit, so fresh sections inherit them):
       from now on only the first page must be clean, so that one large
       request cannot grow the heap until the address space is gone. */
    if (GC_heapsize > heap_before) flags = IGNORE_OFF_PAGE;
    if (GC_collect_or_expand(n, flags != 0)) continue;
    /* The heap can grow no more. Black-listed pages may keep garbage
       alive; failing keeps nothing. */
    h = GC_alloc_block(words, kind, flags | IGNORE_BLACK_LISTS);
    if (h != 0) break;
    if (GC_collect_before_giving_up()) continue;
    if (GC_out_of_memory()) continue;
    GC_words_allocd += words;
    return 0;
  }
  GC_words_wasted += HBLK_WORDS * n - words;
  GC_words_allocd += words;
  return h;
}

void *GC_generic_alloc(size_t bytes, int kind)
{
  GC_invoke_finalizers();
  if (!GC_is_initialized) GC_init();
  void *op;
  word words;
  if (bytes <= MAXOBJBYTES) {
    words = GC_size_map[bytes];
    if (words == 0) {
      GC_extend_size_map(bytes);
      words = GC_size_map[bytes];
    }
    void **flh = &GC_fast.freelist[kind][words];
    op = *flh;
    if (op == 0) op = GC_refill_free_list(words, kind);
    if (op != 0) {
      *flh = *(void **)op;
      *(void **)op = 0;
      GC_words_allocd += words;
    }
  } else if (bytes > MAX_REQUEST_BYTES) {
    /* No run can be that long: the out-of-memory path at once, again
       after a hook that gave memory back, which cannot serve it either. */
    while (GC_out_of_memory()) {
    }
    return 0;
  } else {
    op = alloc_large(bytes, kind);
    words = ROUNDED_UP_WORDS(bytes);
  }
  if (op == 0) return 0;
  /* the caller fills the words it asked for; the rest must read 0 */
  if (kind == GC_FILLED)
    for (word i = bytes / sizeof(word); i < words; i++) ((word *)op)[i] = 0;
  if (kind == GC_UNCOLLECTABLE) {
    GC_set_mark_bit((ptr_t)op);
    GC_non_gc_bytes += WORDS_TO_BYTES(HDR(op)->hb_sz);
    return op;
  }
  if (kind == GC_STUBBORN && !record_changing(op)) return 0;
  return GC_clear_stack(op);
}

void *GC_alloc_uncollectable(size_t bytes)
{
  void *op = GC_fast_take(bytes, GC_UNCOLLECTABLE);
  if (op == 0) return GC_generic_alloc(bytes, GC_UNCOLLECTABLE);
  *(void **)op = 0;
  GC_non_gc_bytes += WORDS_TO_BYTES(GC_size_map[bytes]);
  /* Its mark bit is set: uncollectable blocks keep all bits set. */
  GC_set_mark_bit((ptr_t)op);
  return op;
}

void *GC_alloc_stubborn(size_t bytes)
{
  void *op = changing.list != 0 ? GC_fast_take(bytes, GC_STUBBORN) : 0;
  if (op == 0) return GC_generic_alloc(bytes, GC_STUBBORN);
  *(void **)op = 0;
  if (!record_changing(op)) return 0;
  return op;
}

void GC_free_object(void *p)
{
  if (p == 0) return;
  hdr *hhdr = GC_find_header((ptr_t)p);
  if (hhdr == 0 || HBLK_IS_FREE(hhdr)) return; /* not a collected object */
  if (GC_object_start(p) != p) return;
  struct hblk *h = HBLKPTR(p);
  word sz = hhdr->hb_sz;
  int kind = hhdr->hb_obj_kind;
  GC_words_freed += sz;
  if (kind == GC_UNCOLLECTABLE) GC_non_gc_bytes -= WORDS_TO_BYTES(sz);
  if (sz > MAXOBJSZ) {
    GC_free_block(h);
    return;
  }
  word *q = (word *)p;
  if (GC_obj_kinds[kind].ok_init) memset(q + 1, 0, WORDS_TO_BYTES(sz - 1));
  void **flh = &GC_fast.freelist[kind][sz];
  q[0] = (word)*flh;
  *flh = q;
}

/* -------------------------------------------------------- native objects */

void *GC_native_new(size_t bytes) { return GC_alloc(bytes); }

void GC_native_delete(void *obj) { (void)obj; }

/* Slot 0 of the virtual table, called the way both C++ ABIs of this
   platform accept: the object in ecx (thiscall) and a flag word 0 on the
   stack. An Itanium complete-object destructor ignores the flag; a
   scalar deleting destructor reads 0 as "do not free". The stack pointer
   is restored by us, whoever pops the flag; the call is made with the
   stack 16-byte aligned like any compiled call. */
void GC_native_cleanup_thunk(void *obj, void *data)
{
  (void)data;
  void *fn = (*(void ***)obj)[0];
  void *self = obj;
  __asm__ volatile("movl %%esp, %%esi\n\t"
                   "andl $-16, %%esp\n\t"
                   "subl $12, %%esp\n\t"
                   "pushl $0\n\t"
                   "call *%%eax\n\t"
                   "movl %%esi, %%esp\n\t"
                   : "+c"(self), "+a"(fn)
                   :
                   : "edx", "esi", "memory", "cc");
}

void GC_native_register_cleanup(void *obj)
{
  if (GC_object_start(obj) != obj) GC_abort("GC_native_register_cleanup: not the start of a collected object");
  GC_finalization_proc old_fn = 0;
  void *old_data = 0;
  GC_register_finalizer_skip_self(obj, GC_native_cleanup_thunk, 0, &old_fn, &old_data);
  if (old_fn != 0) GC_abort("GC_native_register_cleanup: a finalizer was already registered");
}

void GC_note_native_bytes(size_t bytes)
{
  if (!GC_is_initialized) GC_init();
  word words = ROUNDED_UP_WORDS(bytes);
  GC_words_allocd = GC_words_allocd + words < GC_words_allocd ? ~(word)0 : GC_words_allocd + words;
  if (GC_should_collect()) GC_collect_now();
}

/* ---------------------------------------------------- collection control */

/* Words to allocate before a collection is due, at the least: 8 MB. */
#define GC_MIN_THRESHOLD_WORDS ((word)(8u << 20) / sizeof(word))
/* At most this many words are allocated for the live data's sake: 128 MB. */
#define GC_LIVE_THRESHOLD_WORDS ((word)(128u << 20) / sizeof(word))

/* Words to allocate before a collection is due, by the size of what a
   collection scans. */
word GC_scan_threshold(void)
{
  word sp = GC_approx_sp();
  word stack = GC_stackbottom ? (word)GC_stackbottom - sp : 0;
  word scan_size = GC_heapsize - GC_large_free_bytes + (GC_large_free_bytes >> 2) + 2 * stack + GC_root_size;
  word divisor = GC_free_space_divisor ? GC_free_space_divisor : 1;
  word threshold = scan_size / sizeof(word) / divisor;
  /* A small heap would collect after every few hundred kilobytes: it
     grows instead until that much has been allocated. */
  if (threshold < GC_MIN_THRESHOLD_WORDS) threshold = GC_MIN_THRESHOLD_WORDS;
  return threshold;
}

/* Words to allocate before a collection is due. A heap whose live part is
   most of it would otherwise mark that part again after every few
   megabytes: twice the live words found by the last collection may be
   allocated first. The bound keeps a large live set from spending the
   address space on garbage. */
word GC_collection_threshold(void)
{
  word threshold = GC_scan_threshold();
  word live = GC_words_marked < GC_LIVE_THRESHOLD_WORDS / 2 ? 2 * GC_words_marked : GC_LIVE_THRESHOLD_WORDS;
  return threshold < live ? live : threshold;
}

static word adjusted_allocation(void)
{
  word result = GC_words_allocd - GC_words_freed -
                ((signed_word)(GC_non_gc_bytes - GC_non_gc_bytes_at_gc) >> 2);
  if (result > GC_words_allocd) result = GC_words_allocd;
  result += GC_words_finalized + GC_words_wasted;
  if (result < (GC_words_allocd >> 3)) result = GC_words_allocd >> 3;
  return result;
}

int GC_should_collect(void) { return adjusted_allocation() >= GC_collection_threshold(); }

void GC_try_to_collect(void)
{
  GC_save_mutator_state();
  if (GC_collect_start_hook) GC_collect_start_hook();
  GC_promote_black_lists();
  GC_mark_stack_top = GC_mark_stack - 1;
  GC_clear_marks();
  GC_initiate_gc();
  while (!GC_mark_some()) {
  }
  GC_gc_no++;
  GC_finalize();
  GC_clear_changing_list();
  GC_start_reclaim();
  GC_forget_mutator_state();
  if (GC_collect_end_hook) GC_collect_end_hook();
}

int GC_collect_or_expand(word needed_blocks, int ignore_off_page)
{
  if (GC_should_collect()) {
    GC_try_to_collect();
    return 1;
  }
  word blocks_to_get = GC_heapsize / (HBLKSIZE * GC_free_space_divisor) + needed_blocks;
  if (blocks_to_get > 512) {
    word slop;
    if (ignore_off_page) {
      slop = 4;
    } else {
      slop = 2 * divHBLKSZ(GC_black_list_spacing);
      if (slop > needed_blocks) slop = needed_blocks;
    }
    if (needed_blocks + slop > 512) blocks_to_get = needed_blocks + slop;
    else blocks_to_get = 512;
  }
  return GC_expand_heap(blocks_to_get) || GC_expand_heap(needed_blocks);
}

/* The collection number of the last collection made because the heap could
   grow no more, or ~0. */
static word limit_collection_no = ~(word)0;

/* Words to allocate after a collection made at the heap's limit before
   another one is worth making: one sixty-fourth of the heap, at least 8 MB.
   Each such collection marks the whole heap again; one that left less room
   than this says that nearly all of the heap is live, and collecting again
   for every few blocks would keep the program crawling for minutes before
   it ran out anyway. */
static word limit_collection_words(void)
{
  word words = BYTES_TO_WORDS(GC_heapsize / 64);
  return words < GC_MIN_THRESHOLD_WORDS ? GC_MIN_THRESHOLD_WORDS : words;
}

int GC_collect_before_giving_up(void)
{
  /* What was allocated since the last collection may be garbage already
     (a failed huge request leaves its operands behind). Wasted words are
     given back too: dropped black-listed blocks. */
  if (GC_words_allocd == 0) return 0;
  if (limit_collection_no == GC_gc_no && GC_words_allocd + GC_words_wasted < limit_collection_words()) return 0;
  GC_try_to_collect();
  limit_collection_no = GC_gc_no;
  return 1;
}

int GC_out_of_memory(void)
{
  word free_before = GC_large_free_bytes;
  GC_fail_count++;
  /* The program is told and may drop much: the next shortage collects. */
  limit_collection_no = ~(word)0;
  if (GC_out_of_memory_hook) GC_out_of_memory_hook();
  /* A hook that returns having given memory back (a reserve it kept):
     the request tries again. */
  if (GC_large_free_bytes > free_before) return 1;
  GC_warn("Out of Memory!  Returning NIL!\n", 0);
  return 0;
}

int GC_collect_now(void)
{
  GC_invoke_finalizers();
  if (!GC_is_initialized) GC_init();
  GC_try_to_collect();
  GC_invoke_finalizers();
  return 1;
}

/* ------------------------------------------------------ initialisation */

void GC_exit_startup(const char *msg)
{
  GC_err_printf("%s", msg);
  exit(1);
}

static int in_init = 0;

static void __attribute__((noinline)) init_inner(void);

/* Initialisation leaves heap addresses in its dead frames; the caller's
   later frames would keep them alive for good. They are zeroed here. */
void GC_init(void)
{
  if (GC_is_initialized || in_init) return;
  init_inner();
  clear_stack_inner(0, GC_approx_sp() - 16384);
}

static void init_inner(void)
{
  in_init = 1;
  GC_os_init();
  GC_exclude_static_roots(&GC_fast, (char *)&GC_fast + sizeof(GC_fast));
  GC_exclude_static_roots(&GC_arrays, (char *)&GC_arrays + sizeof(GC_arrays));
  if (GC_stackbottom == 0) GC_stackbottom = (char *)GC_get_stack_base();
  {
    word sp = GC_approx_sp();
    if ((word)GC_stackbottom < sp) {
      GC_err_printf("STACK_GROWS_DOWN is defd, but stack appears to grow up\n");
      GC_err_printf("sp = 0x%lx, GC_stackbottom = 0x%lx\n", sp, (word)GC_stackbottom);
      GC_abort("stack direction 3\n");
    }
  }
  if (GC_registered_statics_only) {
    GC_register_finalization_roots();
    GC_add_root_range(&changing, (char *)&changing + sizeof(changing));
  }
  GC_init_headers();
  GC_invalid_map = (unsigned char *)GC_scratch_alloc(HBLKSIZE);
  if (GC_invalid_map == 0) GC_exit_startup("Cant initialize GC_invalid_map: insufficient memory\n");
  memset(GC_invalid_map, OBJ_INVALID, HBLKSIZE);
  GC_bl_init();
  GC_init_mark_stack();
  if (!GC_expand_heap(16)) GC_exit_startup("Can't start up: not enough memory\n");
  GC_register_displacement(0);
  if (!GC_add_map_entry(0)) GC_exit_startup("Can't start up: not enough memory\n");
  init_size_map();
  GC_is_initialized = 1;
  GC_try_to_collect();
  stubborn_init();
  in_init = 0;
}
