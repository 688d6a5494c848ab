/* mark.cpp - marking: the mark stack, root sets and exclusions, the
   conservative tests for heap and stack words, and the marking state
   machine driven by collections and finalization. */
#include "gc_priv.h"

int GC_mark_state = MS_NONE;
mse *GC_mark_stack = 0;
mse *GC_mark_stack_top = 0;
mse *GC_mark_stack_limit = 0;
word GC_mark_stack_size = 0;
int GC_mark_stack_too_small = 0;
int GC_objects_are_marked = 0;

/* Set by any overflow since the marking phase began: pushing the
   uncollectable objects must then end in a rescan, even though the state
   went back to MS_PUSH_UNCOLLECTABLE. */
static int overflow_in_phase = 0;
static struct hblk *scan_ptr = 0;

struct roots GC_static_roots[MAX_ROOT_SETS];
int GC_n_root_sets = 0;
word GC_root_size = 0;

struct exclusion {
  ptr_t e_start;
  ptr_t e_end;
};
static struct exclusion excl_table[MAX_EXCLUSIONS];
static int excl_table_entries = 0;

/* --------------------------------------------------------- mark stack */

static void alloc_mark_stack(word n)
{
  mse *new_stack = (mse *)GC_scratch_alloc(n * sizeof(mse));
  GC_mark_stack_too_small = 0;
  if (GC_mark_stack_size != 0) {
    if (new_stack == 0) {
      GC_warn("GC Warning: Failed to grow mark stack to %ld frames\n", n);
      return;
    }
    /* The old stack's whole pages become heap. */
    word displ = (word)GC_mark_stack & (GC_page_size - 1);
    signed_word size = (signed_word)(GC_mark_stack_size * sizeof(mse));
    if (displ != 0) displ = GC_page_size - displ;
    size = (size - (signed_word)displ) & ~(signed_word)(GC_page_size - 1);
    if (size >= HBLKSIZE) GC_add_to_heap((struct hblk *)((word)GC_mark_stack + displ), (word)size);
  } else if (new_stack == 0) {
    GC_exit_startup("No space for mark stack\n");
  }
  GC_mark_stack = new_stack;
  GC_mark_stack_size = n;
  GC_mark_stack_limit = new_stack + n;
  GC_mark_stack_top = new_stack - 1;
}

void GC_init_mark_stack(void) { alloc_mark_stack(INITIAL_MARK_STACK_SIZE); }

static mse *overflow(mse *top)
{
  GC_mark_state = MS_INVALID;
  GC_mark_stack_too_small = 1;
  overflow_in_phase = 1;
  return top - GC_MARK_STACK_DISCARDS;
}

void GC_signal_mark_stack_overflow(void) { GC_mark_stack_top = overflow(GC_mark_stack_top); }

#define PUSH_ENTRY(top, start, descr)                   \
  do {                                                  \
    if (++(top) >= GC_mark_stack_limit) (top) = overflow(top); \
    (top)->mse_start = (word *)(start);                 \
    (top)->mse_descr = (descr);                         \
  } while (0)

/* ------------------------------------------------ conservative tests */

/* Heap strictness: only a pointer at a valid displacement from an
   object's start counts. Marks the object and pushes its contents. */
static inline mse *mark_heap_word_hdr(word p, hdr *hhdr, mse *top)
{
  if (IS_FORWARDING_ADDR_OR_NIL(hhdr)) {
    GC_add_to_black_list_normal(p);
    return top;
  }
  word displ = HBLKDISPL(p);
  word d = hhdr->hb_map[displ];
  if (d == OBJ_INVALID) {
    GC_add_to_black_list_normal(p);
    return top;
  }
  word k = BYTES_TO_WORDS(displ) - d;
  word *mw = &hhdr->hb_marks[k >> 5];
  word bit = (word)1 << (k & 31);
  if (*mw & bit) return top;
  *mw |= bit;
  if (hhdr->hb_descr != 0) PUSH_ENTRY(top, (p & ~(word)HBLKMASK) + WORDS_TO_BYTES(k), hhdr->hb_descr);
  return top;
}

static inline mse *mark_heap_word(word p, mse *top) { return mark_heap_word_hdr(p, HDR(p), top); }

void GC_mark_and_push_heap(word p)
{
  if (p < GC_least_plausible_heap_addr || p >= GC_greatest_plausible_heap_addr) return;
  GC_mark_stack_top = mark_heap_word(p, GC_mark_stack_top);
}

/* Start of the object that contains p, any address inside it counting
   (later blocks of a large object too); 0 when none. */
static inline ptr_t object_base(word p)
{
  struct hblk *h = HBLKPTR(p);
  hdr *hhdr = HDR(h);
  if (hhdr == 0) return 0;
  word sz;
  if (IS_FORWARDING_ADDR_OR_NIL(hhdr)) {
    do {
      h = FORWARDED_ADDR(h, hhdr);
      hhdr = HDR(h);
    } while (IS_FORWARDING_ADDR_OR_NIL(hhdr));
    if (HBLK_IS_FREE(hhdr)) return 0;
    sz = hhdr->hb_sz;
    return p < (word)h + WORDS_TO_BYTES(sz) ? (ptr_t)h : 0;
  }
  if (HBLK_IS_FREE(hhdr)) return 0;
  sz = hhdr->hb_sz;
  word off = BYTES_TO_WORDS(HBLKDISPL(p));
  word d = hhdr->hb_map[HBLKDISPL(p) & ~(word)3];
  if (d == OBJ_INVALID || d > off) d = off % sz;
  word start = off - d;
  if (sz <= HBLK_WORDS && start + sz > HBLK_WORDS) return 0;  /* unused tail */
  ptr_t r = (ptr_t)h + WORDS_TO_BYTES(start);
  if (p >= (word)r + WORDS_TO_BYTES(sz)) return 0;
  return r;
}

/* Stack strictness: any address inside an object keeps it. */
static inline mse *mark_stack_word(word p, mse *top)
{
  ptr_t base = object_base(p);
  if (base == 0) {
    GC_add_to_black_list_stack(p);
    return top;
  }
  hdr *hhdr = HDR(base);
  word k = BYTES_TO_WORDS(HBLKDISPL(base));
  word *mw = &hhdr->hb_marks[k >> 5];
  word bit = (word)1 << (k & 31);
  if (*mw & bit) return top;
  *mw |= bit;
  if (hhdr->hb_descr != 0) PUSH_ENTRY(top, base, hhdr->hb_descr);
  return top;
}

void GC_push_one_stack(word p)
{
  if (p < GC_least_plausible_heap_addr || p >= GC_greatest_plausible_heap_addr) return;
  GC_mark_stack_top = mark_stack_word(p, GC_mark_stack_top);
}

void *GC_object_start(void *address)
{
  if (!GC_is_initialized) return 0;
  return object_base((word)address);
}

/* ---------------------------------------------------------- draining */

#define MARK_PIECE_BYTES 508
#define MARK_CREDIT 4096

/* The block the last heap word pointed into, with what marking reads of
   its header. A word in no block or in a later block of a large object
   gets the invalid map: black-listed like a word at no object start. */
struct mark_block {
  word block;
  const unsigned char *map;
  word *marks;
  word descr;
};

static inline __attribute__((always_inline)) void mark_block_of(struct mark_block *c, word w)
{
  hdr *hhdr = HDR(w);
  c->block = w & ~(word)HBLKMASK;
  if (IS_FORWARDING_ADDR_OR_NIL(hhdr)) {
    c->map = GC_invalid_map;
    return;
  }
  c->map = hhdr->hb_map;
  c->marks = hhdr->hb_marks;
  c->descr = hhdr->hb_descr;
}

/* What the drain of the mark stack keeps at hand: the top of the stack,
   the block the last heap word pointed into, and the object found last,
   which is scanned next without going through the stack (the order is
   that of pushing it and taking it back at once). */
struct marker {
  mse *top;
  struct mark_block c;
  word *next;
  word next_len;
};

/* Marks the object obj, word k of the current block, and queues its
   contents. */
static inline __attribute__((always_inline)) void mark_object(struct marker *m, word *obj, word k)
{
  word *mw = &m->c.marks[k >> 5];
  word bits = *mw;
  unsigned char was_set;
  /* the bit k mod 32, tested and set at once */
  __asm__("btsl %2, %0" : "+r"(bits), "=@ccc"(was_set) : "r"(k));
  if (was_set) return;
  *mw = bits;
  word descr = m->c.descr;
  if (descr == 0) return;
  if (descr > MARK_PIECE_BYTES) {
    PUSH_ENTRY(m->top, obj, descr);
    return;
  }
  if (m->next != 0) PUSH_ENTRY(m->top, m->next, m->next_len);
  m->next = obj;
  m->next_len = descr;
}

/* Marks from one word of a scanned object. ALIGNED: every valid
   displacement is a multiple of a word, so a word with low bits set
   (fixnums, type words) is no object pointer and is passed over first. */
template <bool ALIGNED>
static inline __attribute__((always_inline)) void mark_word(struct marker *m, word w, word least, word span)
{
  if (ALIGNED && (w & 3) != 0) return;
  /* one compare: below least the difference wraps around */
  if (w - least >= span) return;
  /* no object starts there; the black list would not take it either */
  if (!ALIGNED && !GC_modws_valid_offsets[w & 3]) return;
  /* the objects an object points to often share a block */
  if ((w & ~(word)HBLKMASK) != m->c.block) mark_block_of(&m->c, w);
  word displ = HBLKDISPL(w);
  word d = m->c.map[displ];
  if (d == OBJ_INVALID) {
    GC_add_to_black_list_normal(w);
    return;
  }
  if (ALIGNED && d == 0) {
    /* At an object's start the word is the object's address: scanning the
       object need not wait for the map's entry (a list is marked cell
       after cell, each found from the one before). */
    mark_object(m, (word *)w, BYTES_TO_WORDS(displ));
    return;
  }
  word k = BYTES_TO_WORDS(displ) - d;
  mark_object(m, (word *)(m->c.block + WORDS_TO_BYTES(k)), k);
}

/* Drains up to MARK_CREDIT bytes. Objects of four words (pairs, boxes)
   are scanned without a loop. */
template <bool ALIGNED>
static void mark_from_mark_stack(void)
{
  const word least = GC_least_plausible_heap_addr;
  const word span = GC_greatest_plausible_heap_addr - least;
  struct marker m = {GC_mark_stack_top, {1, GC_invalid_map, 0, 0}, 0, 0}; /* no block yet */
  signed_word credit = MARK_CREDIT;
  while (credit > 0) {
    word *start;
    word len;
    if (m.next != 0) {
      start = m.next;
      len = m.next_len;
      m.next = 0;
    } else {
      mse *top = m.top;
      if (top < GC_mark_stack) break;
      start = top->mse_start;
      len = top->mse_descr;
      if (len <= MARK_PIECE_BYTES) {
        m.top = top - 1;
      } else {
        top->mse_start = start + MARK_PIECE_BYTES / 4;
        top->mse_descr = len - MARK_PIECE_BYTES;
        len = MARK_PIECE_BYTES;
      }
    }
    credit -= (signed_word)len;
    if (len == 16) {
      mark_word<ALIGNED>(&m, start[0], least, span);
      mark_word<ALIGNED>(&m, start[1], least, span);
      mark_word<ALIGNED>(&m, start[2], least, span);
      mark_word<ALIGNED>(&m, start[3], least, span);
      continue;
    }
    for (word *q = start, *limit = start + len / 4; q < limit; q++) mark_word<ALIGNED>(&m, *q, least, span);
  }
  if (m.next != 0) PUSH_ENTRY(m.top, m.next, m.next_len);
  GC_mark_stack_top = m.top;
}

void GC_mark_from_mark_stack(void)
{
  const char *modws = GC_modws_valid_offsets;
  if (!modws[1] && !modws[2] && !modws[3]) mark_from_mark_stack<true>();
  else mark_from_mark_stack<false>();
}

void GC_drain_mark_stack(void)
{
  while (!GC_mark_stack_empty()) GC_mark_from_mark_stack();
}

/* Objects a stack scan has marked, or found marked, so that a word inside
   one of them needs no second look: a deep stack holds the same few
   addresses in every frame (code nodes, the procedure, the value-stack
   segment its frames point into). Words are looked up by their own value
   and, for objects of more than a block, by their block. */
#define SEEN_WORDS 64
#define SEEN_BLOCKS 16
struct seen_objects {
  word words[SEEN_WORDS];
  word lo[SEEN_BLOCKS], span[SEEN_BLOCKS]; /* span 0: empty */
};

static inline unsigned seen_word_slot(word w) { return (w >> 2) % SEEN_WORDS; }
static inline unsigned seen_block_slot(word w) { return (w >> LOG_HBLKSIZE) % SEEN_BLOCKS; }

/* Marks from the words of [start, end) with stack strictness. With a
   notes array, also writes there the start of each object the words hit
   (as far as the caches above tell, each once), and answers how many, or
   -1 when more than `room` would be needed. */
static long push_stack_words(word *p, word *e, word *notes, long room)
{
  const word least = GC_least_plausible_heap_addr;
  const word span = GC_greatest_plausible_heap_addr - least;
  mse *top = GC_mark_stack_top;
  struct seen_objects seen;
  long noted = 0;
  /* 0 is below every heap address: no word matches an empty slot */
  memset(&seen, 0, sizeof seen);
  for (; p < e; p++) {
    word w = *p;
    if (w - least >= span) continue;
    word *sw = &seen.words[seen_word_slot(w)];
    if (*sw == w) continue;
    unsigned b = seen_block_slot(w);
    if (w - seen.lo[b] < seen.span[b]) continue;
    ptr_t base = object_base(w);
    if (base == 0) {
      GC_add_to_black_list_stack(w);
      continue;
    }
    hdr *hhdr = HDR(base);
    word k = BYTES_TO_WORDS(HBLKDISPL(base));
    word *mw = &hhdr->hb_marks[k >> 5];
    word bit = (word)1 << (k & 31);
    if (!(*mw & bit)) {
      *mw |= bit;
      if (hhdr->hb_descr != 0) PUSH_ENTRY(top, base, hhdr->hb_descr);
    }
    *sw = w;
    if (hhdr->hb_sz > HBLK_WORDS) {
      seen.lo[b] = (word)base;
      seen.span[b] = WORDS_TO_BYTES(hhdr->hb_sz);
    }
    if (notes) {
      if (noted < room) notes[noted] = (word)base;
      noted++;
    }
  }
  GC_mark_stack_top = top;
  return noted <= room ? noted : -1;
}

void GC_push_all_stack(void *start, void *end)
{
  push_stack_words((word *)(((word)start + 3) & ~(word)3), (word *)((word)end & ~(word)3), 0, 0);
}

long GC_push_all_stack_noting(void *start, void *end, void **notes, long room)
{
  return push_stack_words((word *)(((word)start + 3) & ~(word)3), (word *)((word)end & ~(word)3), (word *)notes,
                          room);
}

/* The contents of an object, by its block's descriptor. */
void GC_push_object(ptr_t obj)
{
  hdr *hhdr = HDR(obj);
  if (hhdr->hb_descr != 0) PUSH_ENTRY(GC_mark_stack_top, obj, hhdr->hb_descr);
}

int GC_is_object_marked(void *address)
{
  hdr *hhdr = GC_find_header((ptr_t)address);
  if (hhdr == 0) return 1;               /* not collected memory */
  ptr_t base = object_base((word)address);
  if (base == 0) return 0;
  return GC_is_marked(base);
}

int GC_is_start_marked(void *obj)
{
  /* an object start lies in the first block of its run: its header is there */
  hdr *hhdr = HDR(obj);
  if (hhdr == 0) return 1;
  word k = BYTES_TO_WORDS(HBLKDISPL(obj));
  return (int)((hhdr->hb_marks[k >> 5] >> (k & 31)) & 1);
}

int GC_mark_state_invalid(void) { return GC_mark_state == MS_INVALID; }

void GC_mark_unscanned(void *obj)
{
  if (HDR(obj) != 0) GC_set_mark_bit((ptr_t)obj);
}

/* --------------------------------------------------------- root sets */

void GC_add_roots_inner(ptr_t b, ptr_t e, int tmp)
{
  if (b >= e) return;
  int i;
  for (i = 0; i < GC_n_root_sets; i++) {
    struct roots *r = &GC_static_roots[i];
    if (r->r_tmp == tmp && b <= r->r_end && e >= r->r_start) break;
  }
  if (i < GC_n_root_sets) {
    struct roots *old = &GC_static_roots[i];
    if (b < old->r_start) {
      GC_root_size += (word)(old->r_start - b);
      old->r_start = b;
    }
    if (e > old->r_end) {
      GC_root_size += (word)(e - old->r_end);
      old->r_end = e;
    }
    /* Later sets that now overlap are merged into it. */
    for (int j = i + 1; j < GC_n_root_sets;) {
      struct roots *o = &GC_static_roots[j];
      if (o->r_tmp == tmp && o->r_start <= old->r_end && o->r_end >= old->r_start) {
        /* Bytes covered by both are counted once. */
        word before = (word)(old->r_end - old->r_start) + (word)(o->r_end - o->r_start);
        if (o->r_start < old->r_start) old->r_start = o->r_start;
        if (o->r_end > old->r_end) old->r_end = o->r_end;
        GC_root_size -= before - (word)(old->r_end - old->r_start);
        GC_static_roots[j] = GC_static_roots[--GC_n_root_sets];
      } else {
        j++;
      }
    }
    return;
  }
  if (GC_n_root_sets >= MAX_ROOT_SETS) GC_abort("Too many root sets\n");
  GC_static_roots[GC_n_root_sets].r_start = b;
  GC_static_roots[GC_n_root_sets].r_end = e;
  GC_static_roots[GC_n_root_sets].r_tmp = tmp;
  GC_n_root_sets++;
  GC_root_size += (word)(e - b);
}

void GC_add_root_range(void *start, void *end)
{
  GC_add_roots_inner((ptr_t)start, (ptr_t)end, 0);
}

void GC_remove_root_range(void *start, void *end)
{
  ptr_t b = (ptr_t)start, e = (ptr_t)end;
  if (b >= e) return;
  for (int i = 0; i < GC_n_root_sets;) {
    struct roots *r = &GC_static_roots[i];
    if (r->r_tmp || r->r_end <= b || r->r_start >= e) {
      i++;
      continue;
    }
    ptr_t cut_b = r->r_start > b ? r->r_start : b;
    ptr_t cut_e = r->r_end < e ? r->r_end : e;
    GC_root_size -= (word)(cut_e - cut_b);
    if (r->r_start < b && r->r_end > e) {
      /* A hole in the middle: the upper part becomes a set of its own. */
      if (GC_n_root_sets >= MAX_ROOT_SETS) GC_abort("Too many root sets\n");
      GC_static_roots[GC_n_root_sets].r_start = e;
      GC_static_roots[GC_n_root_sets].r_end = r->r_end;
      GC_static_roots[GC_n_root_sets].r_tmp = 0;
      GC_n_root_sets++;
      r->r_end = b;
      i++;
    } else if (r->r_start < b) {
      r->r_end = b;
      i++;
    } else if (r->r_end > e) {
      r->r_start = e;
      i++;
    } else {
      *r = GC_static_roots[--GC_n_root_sets];
    }
  }
}

void GC_remove_tmp_roots(void)
{
  for (int i = 0; i < GC_n_root_sets;) {
    if (GC_static_roots[i].r_tmp) {
      GC_root_size -= (word)(GC_static_roots[i].r_end - GC_static_roots[i].r_start);
      GC_static_roots[i] = GC_static_roots[--GC_n_root_sets];
    } else {
      i++;
    }
  }
}

void GC_exclude_static_roots(void *start, void *finish)
{
  ptr_t b = (ptr_t)start, e = (ptr_t)finish;
  int i = 0;
  while (i < excl_table_entries && excl_table[i].e_start < b) i++;
  if (i > 0 && excl_table[i - 1].e_end > b) GC_abort("exclusion ranges overlap");
  if (i < excl_table_entries) {
    if (excl_table[i].e_start < e) GC_abort("exclusion ranges overlap");
    if (excl_table[i].e_start == e) {
      excl_table[i].e_start = b;
      return;
    }
  }
  if (excl_table_entries >= MAX_EXCLUSIONS) GC_abort("Too many exclusions");
  for (int j = excl_table_entries; j > i; j--) excl_table[j] = excl_table[j - 1];
  excl_table[i].e_start = b;
  excl_table[i].e_end = e;
  excl_table_entries++;
}

/* One root piece as one mark-stack entry; overflow here cannot be
   recovered by rescanning. */
static void push_root_piece(ptr_t b, ptr_t e)
{
  b = (ptr_t)(((word)b + 3) & ~(word)3);
  e = (ptr_t)((word)e & ~(word)3);
  if (b >= e) return;
  if (GC_mark_stack_top + 1 >= GC_mark_stack_limit) GC_abort("unexpected mark stack overflow");
  GC_mark_stack_top++;
  GC_mark_stack_top->mse_start = (word *)b;
  GC_mark_stack_top->mse_descr = (word)(e - b);
}

static void push_conditional_with_exclusions(ptr_t b, ptr_t e)
{
  for (int i = 0; i < excl_table_entries && b < e; i++) {
    struct exclusion *x = &excl_table[i];
    if (x->e_end <= b) continue;
    if (x->e_start >= e) break;
    if (x->e_start > b) push_root_piece(b, x->e_start);
    b = x->e_end;
  }
  if (b < e) push_root_piece(b, e);
}

void GC_push_roots(int all)
{
  GC_push_registers();
  GC_remove_tmp_roots();
  if (!GC_registered_statics_only) GC_register_data_segments();
  for (int i = 0; i < GC_n_root_sets; i++)
    push_conditional_with_exclusions(GC_static_roots[i].r_start, GC_static_roots[i].r_end);
  /* The native stack, from where the program entered the collector to
     its cold end. */
  word sp = GC_mutator_sp() & ~(word)3;
  GC_push_all_stack((void *)sp, GC_stackbottom);
  /* Everything reachable from the roots is marked before the hook runs,
     so that its mark-bit queries mean "reachable". */
  if (GC_push_last_roots_hook) {
    GC_drain_mark_stack();
    GC_push_last_roots_hook(all);
  }
}

/* ------------------------------------------------------ heap rescans */

/* Pushes the marked objects of the first block in use at or after h;
   answers the address after it, or 0 when the heap is exhausted. */
static struct hblk *push_next_marked(struct hblk *h, int uncollectable_only)
{
  for (;;) {
    h = GC_next_used_block(h);
    if (h == 0) return 0;
    hdr *hhdr = HDR(h);
    word sz = hhdr->hb_sz;
    struct hblk *next = (sz > MAXOBJSZ) ? h + OBJ_SZ_TO_BLOCKS(sz) : h + 1;
    if (uncollectable_only ? hhdr->hb_obj_kind != GC_UNCOLLECTABLE : hhdr->hb_descr == 0) {
      h = next;
      continue;
    }
    if (hhdr->hb_descr == 0) {
      h = next;
      continue;
    }
    int any = 0;
    for (int i = 0; i < MARK_BITS_SZ; i++)
      if (hhdr->hb_marks[i]) {
        any = 1;
        break;
      }
    if (!any) {
      h = next;
      continue;
    }
    if (sz > MAXOBJSZ) {
      if (hhdr->hb_marks[0] & 1) PUSH_ENTRY(GC_mark_stack_top, h, hhdr->hb_descr);
      return next;
    }
    word *p = (word *)h;
    word *plim = (word *)h + HBLK_WORDS - sz + 1;
    word k = 0;
    const word least = GC_least_plausible_heap_addr;
    const word greatest = GC_greatest_plausible_heap_addr;
    mse *top = GC_mark_stack_top;
    for (; p < plim; p += sz, k += sz) {
      if (!((hhdr->hb_marks[k >> 5] >> (k & 31)) & 1)) continue;
      if (sz == 1 || sz == 2 || sz == 4) {
        for (word j = 0; j < sz; j++) {
          word w = p[j];
          if (w >= least && w < greatest) top = mark_heap_word(w, top);
        }
      } else {
        PUSH_ENTRY(top, p, hhdr->hb_descr);
      }
    }
    GC_mark_stack_top = top;
    return next;
  }
}

/* ------------------------------------------------- the state machine */

void GC_clear_marks(void)
{
  for (struct hblk *h = GC_next_used_block((struct hblk *)0); h != 0;) {
    hdr *hhdr = HDR(h);
    if (hhdr->hb_obj_kind != GC_UNCOLLECTABLE) memset(hhdr->hb_marks, 0, sizeof(hhdr->hb_marks));
    word sz = hhdr->hb_sz;
    h = (sz > MAXOBJSZ) ? h + OBJ_SZ_TO_BLOCKS(sz) : h + 1;
    h = GC_next_used_block(h);
  }
  GC_mark_state = MS_INVALID;
  GC_objects_are_marked = 0;
  scan_ptr = 0;
}

void GC_initiate_gc(void)
{
  if (GC_mark_state != MS_NONE && GC_mark_state != MS_INVALID) GC_abort("unexpected state");
  if (GC_mark_state == MS_NONE) GC_mark_state = MS_INVALID;
  scan_ptr = 0;
  overflow_in_phase = 0;
}

int GC_mark_some(void)
{
  switch (GC_mark_state) {
  case MS_NONE:
    return 1;

  case MS_PUSH_UNCOLLECTABLE:
    if (GC_mark_stack_top >= GC_mark_stack + 1024) {
      GC_mark_from_mark_stack();
      return 0;
    }
    scan_ptr = push_next_marked(scan_ptr, 1);
    if (scan_ptr == 0) {
      GC_push_roots(1);
      GC_objects_are_marked = 1;
      if (overflow_in_phase) GC_mark_state = MS_INVALID;
      else if (GC_mark_state != MS_INVALID) GC_mark_state = MS_ROOTS_PUSHED;
    }
    return 0;

  case MS_ROOTS_PUSHED:
    if (GC_mark_stack_empty()) {
      GC_mark_state = MS_NONE;
      if (GC_mark_stack_too_small) alloc_mark_stack(2 * GC_mark_stack_size);
      return 1;
    }
    GC_mark_from_mark_stack();
    return 0;

  case MS_INVALID:
  case MS_PARTIALLY_INVALID:
    if (!GC_objects_are_marked) {
      GC_mark_state = MS_PUSH_UNCOLLECTABLE;
      return 0;
    }
    if (!GC_mark_stack_empty()) {
      GC_mark_from_mark_stack();
      return 0;
    }
    if (scan_ptr == 0 && GC_mark_state == MS_INVALID) {
      if (GC_mark_stack_too_small) alloc_mark_stack(2 * GC_mark_stack_size);
      GC_mark_state = MS_PARTIALLY_INVALID;
    }
    scan_ptr = push_next_marked(scan_ptr, 0);
    if (scan_ptr == 0 && GC_mark_state == MS_PARTIALLY_INVALID) {
      GC_push_roots(1);
      GC_objects_are_marked = 1;
      if (GC_mark_state != MS_INVALID) GC_mark_state = MS_ROOTS_PUSHED;
    }
    return 0;

  default:
    GC_abort("GC_mark_some: bad state");
  }
}
