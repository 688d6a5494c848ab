/* reclaim.cpp - sweeping (wholly dead blocks at once, the rest lazily
   per size class) and the black lists of pages that false pointers refer
   to. */
#include "gc_priv.h"

/* ---------------------------------------------------------- black lists */

#define PHT_ENTRIES 16384                 /* bits per table */
#define PHT_WORDS (PHT_ENTRIES / 32)
#define PHT_HASH(addr) (((word)(addr) >> LOG_HBLKSIZE) & (PHT_ENTRIES - 1))
#define GET_PHT(bl, i) (((bl)[(i) >> 5] >> ((i) & 31)) & 1)
#define SET_PHT(bl, i) ((bl)[(i) >> 5] |= (word)1 << ((i) & 31))

static word *old_normal_bl = 0;
static word *incomplete_normal_bl = 0;
static word *old_stack_bl = 0;
static word *incomplete_stack_bl = 0;

word GC_black_list_spacing = 65536;
word GC_total_stack_black_listed = 0;

#define MIN_BL_SPACING (3 * HBLKSIZE)

static word *alloc_bl(void)
{
  word *bl = (word *)GC_scratch_alloc(PHT_WORDS * sizeof(word));
  if (bl == 0) GC_exit_startup("Insufficient memory for black list\n");
  memset(bl, 0, PHT_WORDS * sizeof(word));
  return bl;
}

void GC_bl_init(void)
{
  old_normal_bl = alloc_bl();
  incomplete_normal_bl = alloc_bl();
  old_stack_bl = alloc_bl();
  incomplete_stack_bl = alloc_bl();
}

word GC_number_stack_black_listed(struct hblk *start, struct hblk *endp1)
{
  word result = 0;
  for (struct hblk *h = start; h < endp1; h++) {
    word index = PHT_HASH(h);
    if (GET_PHT(old_stack_bl, index)) result++;
  }
  return result;
}

void GC_promote_black_lists(void)
{
  word *very_old_normal = old_normal_bl;
  word *very_old_stack = old_stack_bl;
  old_normal_bl = incomplete_normal_bl;
  old_stack_bl = incomplete_stack_bl;
  memset(very_old_normal, 0, PHT_WORDS * sizeof(word));
  memset(very_old_stack, 0, PHT_WORDS * sizeof(word));
  incomplete_normal_bl = very_old_normal;
  incomplete_stack_bl = very_old_stack;
  word total = 0;
  for (word i = 0; i < GC_n_heap_sects; i++) {
    struct hblk *start = (struct hblk *)GC_heap_sects[i].hs_start;
    struct hblk *endp1 = start + divHBLKSZ(GC_heap_sects[i].hs_bytes);
    total += GC_number_stack_black_listed(start, endp1);
  }
  GC_total_stack_black_listed = total * HBLKSIZE;
  if (GC_total_stack_black_listed != 0)
    GC_black_list_spacing = HBLKSIZE * (GC_heapsize / GC_total_stack_black_listed);
  if (GC_black_list_spacing < MIN_BL_SPACING) GC_black_list_spacing = MIN_BL_SPACING;
}

/* A word from a heap object or root range that hit no object. Odd values
   (fixnums) can never be object pointers and are not recorded. */
void GC_add_to_black_list_normal(word p)
{
  if (!GC_modws_valid_offsets[p & 3]) return;
  word index = PHT_HASH(p);
  if (HDR(p) == 0 || GET_PHT(old_normal_bl, index)) SET_PHT(incomplete_normal_bl, index);
}

/* A word from the native stack or a register that hit no object. */
void GC_add_to_black_list_stack(word p)
{
  word index = PHT_HASH(p);
  if (HDR(p) == 0 || GET_PHT(old_stack_bl, index)) SET_PHT(incomplete_stack_bl, index);
}

/* Which tables hold the page of addr: 1 old normal, 2 incomplete normal,
   4 old stack, 8 incomplete stack. */
int GC_black_list_bits(word addr)
{
  word i = PHT_HASH(addr);
  return (int)(GET_PHT(old_normal_bl, i) | GET_PHT(incomplete_normal_bl, i) << 1 |
               GET_PHT(old_stack_bl, i) << 2 | GET_PHT(incomplete_stack_bl, i) << 3);
}

/* 0 when [h, h + len) may hold a new object; else the next candidate
   start. A normal-list hit matters only for the first page. */
struct hblk *GC_is_black_listed(struct hblk *h, word len)
{
  word index = PHT_HASH(h);
  if (GET_PHT(incomplete_normal_bl, index) || GET_PHT(old_normal_bl, index)) return h + 1;
  word i = 0;
  word nblocks = divHBLKSZ(len);
  for (;;) {
    if (old_stack_bl[index >> 5] == 0 && incomplete_stack_bl[index >> 5] == 0) {
      /* Both table words are clear: skip to the next word's pages. */
      word skip = 32 - (index & 31);
      i += skip;
      index += skip;
    } else {
      if (GET_PHT(old_stack_bl, index) || GET_PHT(incomplete_stack_bl, index)) return h + i + 1;
      i++;
      index++;
    }
    if (i >= nblocks) break;
    index &= PHT_ENTRIES - 1;
  }
  return 0;
}

/* ----------------------------------------------------------- sweeping */

/* Sweeps one block: every unmarked object goes on its free list, cleared
   apart from its link word when the kind clears. */
void GC_reclaim_block(struct hblk *hbp)
{
  hdr *hhdr = HDR(hbp);
  word sz = hhdr->hb_sz;
  int kind = hhdr->hb_obj_kind;
  int clear = GC_obj_kinds[kind].ok_init;
  void **flh = &GC_fast.freelist[kind][sz];
  hhdr->hb_last_reclaimed = (unsigned short)GC_gc_no;

  word *p = (word *)hbp;
  word *plim = p + HBLK_WORDS - sz;
  word *list = (word *)*flh;
  const word *marks = hhdr->hb_marks;

  /* Objects are pushed from the top of the block down, so that the free
     list hands them out in address order. */
  if (sz == 1 || sz == 2 || sz == 4) {
    word per_mark_word = 32 / sz;
    /* the bits of the object starts: all set, nothing to free here */
    const word starts = sz == 1 ? ~(word)0 : sz == 2 ? 0x55555555 : 0x11111111;
    for (signed_word mi = MARK_BITS_SZ - 1; mi >= 0; mi--) {
      word m = marks[mi];
      if ((m & starts) == starts) continue;
      word *base = p + mi * 32;
      for (signed_word j = (signed_word)per_mark_word - 1; j >= 0; j--) {
        if ((m >> (j * sz)) & 1) continue;
        word *q = base + j * sz;
        q[0] = (word)list;
        if (clear) {
          if (sz >= 2) q[1] = 0;
          if (sz == 4) {
            q[2] = 0;
            q[3] = 0;
          }
        }
        list = q;
      }
    }
  } else {
    word n = HBLK_WORDS / sz;
    for (signed_word i = (signed_word)n - 1; i >= 0; i--) {
      word k = (word)i * sz;
      if ((marks[k >> 5] >> (k & 31)) & 1) continue;
      word *q = p + k;
      q[0] = (word)list;
      if (clear) memset(q + 1, 0, WORDS_TO_BYTES(sz - 1));
      list = q;
    }
  }
  (void)plim;
  *flh = list;
  if (kind == GC_UNCOLLECTABLE) memset(hhdr->hb_marks, 0xff, sizeof(hhdr->hb_marks));
}

static inline struct hblk **reclaim_list(int kind)
{
  GC_object_kind *ok = &GC_obj_kinds[kind];
  if (ok->ok_reclaim_list == 0) {
    ok->ok_reclaim_list = (struct hblk **)GC_scratch_alloc((MAXOBJSZ + 1) * sizeof(struct hblk *));
    if (ok->ok_reclaim_list != 0) memset(ok->ok_reclaim_list, 0, (MAXOBJSZ + 1) * sizeof(struct hblk *));
  }
  return ok->ok_reclaim_list;
}

void GC_continue_reclaim(word sz, int kind)
{
  struct hblk **rlist = GC_obj_kinds[kind].ok_reclaim_list;
  if (rlist == 0) return;
  struct hblk **rlh = &rlist[sz];
  void **flh = &GC_fast.freelist[kind][sz];
  struct hblk *hbp;
  while ((hbp = *rlh) != 0) {
    *rlh = HDR(hbp)->hb_next;
    GC_reclaim_block(hbp);
    if (*flh != 0) break;
  }
}

/* The bits set in m, without a call (the processor's own count is not
   on every machine this runs on). */
static inline word count_bits(word m)
{
  m = m - ((m >> 1) & 0x55555555);
  m = (m & 0x33333333) + ((m >> 2) & 0x33333333);
  m = (m + (m >> 4)) & 0x0f0f0f0f;
  return (m * 0x01010101) >> 24;
}

static void reclaim_or_queue(struct hblk *hbp, word unused)
{
  (void)unused;
  hdr *hhdr = HDR(hbp);
  word sz = hhdr->hb_sz;
  if (sz > MAXOBJSZ) {
    if (!(hhdr->hb_marks[0] & 1)) GC_free_block(hbp);
    else GC_words_marked += sz;
    return;
  }
  word any = 0;
  for (int i = 0; i < MARK_BITS_SZ; i++) any |= hhdr->hb_marks[i];
  if (any == 0) {
    GC_free_block(hbp);
    return;
  }
  /* Only object starts carry marks, except in uncollectable blocks,
     whose bits are all set. */
  word marked = 0;
  for (int i = 0; i < MARK_BITS_SZ; i++) marked += count_bits(hhdr->hb_marks[i]);
  GC_words_marked += hhdr->hb_obj_kind == GC_UNCOLLECTABLE ? HBLK_WORDS : marked * sz;
  /* Every object live: sweeping would free nothing, so the block is done
     now. (An uncollectable block has all bits set; one of its objects
     freed explicitly has lost its bit and is found by the sweep.) */
  if (hhdr->hb_obj_kind != GC_UNCOLLECTABLE && marked == HBLK_WORDS / sz) {
    hhdr->hb_last_reclaimed = (unsigned short)GC_gc_no;
    return;
  }
  struct hblk **rlist = reclaim_list(hhdr->hb_obj_kind);
  if (rlist == 0) {
    GC_reclaim_block(hbp); /* no room for the list: sweep now */
    return;
  }
  hhdr->hb_next = rlist[sz];
  rlist[sz] = hbp;
}

/* Sweep preparation after marking and finalization. */
void GC_start_reclaim(void)
{
  /* A stale pointer may have marked a free object: it must stay free. */
  for (int kind = 0; kind < GC_KINDS; kind++) {
    for (word sz = 1; sz <= MAXOBJSZ; sz++) {
      for (word *p = (word *)GC_fast.freelist[kind][sz]; p != 0; p = (word *)*p)
        GC_clear_mark_bit((ptr_t)p);
      GC_fast.freelist[kind][sz] = 0;
    }
    struct hblk **rlist = GC_obj_kinds[kind].ok_reclaim_list;
    if (rlist != 0) memset(rlist, 0, (MAXOBJSZ + 1) * sizeof(struct hblk *));
  }
  GC_words_marked = 0;
  GC_apply_to_all_blocks(reclaim_or_queue, 0);

  GC_words_allocd_before_gc += GC_words_allocd;
  GC_non_gc_bytes_at_gc = GC_non_gc_bytes;
  GC_words_allocd = 0;
  GC_words_wasted = 0;
  GC_words_freed = 0;
}

/* ---------------------------------------------------- refilling lists */

void *GC_refill_free_list(word sz, int kind)
{
  void **flh = &GC_fast.freelist[kind][sz];
  while (*flh == 0) {
    GC_continue_reclaim(sz, kind);
    if (*flh != 0) break;
    GC_new_free_list(sz, kind, 0);
    if (*flh != 0) break;
    if (GC_collect_or_expand(1, 0)) continue;
    /* The heap can grow no more. Black-listed pages may keep garbage
       alive; failing keeps nothing. */
    GC_new_free_list(sz, kind, IGNORE_BLACK_LISTS);
    if (*flh != 0) break;
    if (GC_collect_before_giving_up()) continue;
    if (GC_out_of_memory()) continue;
    return 0;
  }
  return *flh;
}
