/* allchblk.cpp - heap sections, the 60 lists of free block runs with
   allocation and coalescing, object maps, and cutting fresh blocks into
   free lists of small objects. */
#include "gc_priv.h"

#include <emmintrin.h>

word GC_least_plausible_heap_addr = ~(word)0;
word GC_greatest_plausible_heap_addr = 0;
unsigned char *GC_invalid_map = 0;

static word last_heap_addr = 0;
static word prev_heap_addr = 0;

/* ------------------------------------------------------- object maps */

/* Map for objects of sz words (0: large objects): for each byte offset
   in a block, the offset in words from the containing object's start when
   that displacement is valid, else OBJ_INVALID. */
int GC_add_map_entry(word sz)
{
  if (sz > MAXOBJSZ) sz = 0;
  if (GC_obj_map[sz] != 0) return 1;
  unsigned char *map = (unsigned char *)GC_scratch_alloc(HBLKSIZE);
  if (map == 0) return 0;
  memset(map, OBJ_INVALID, HBLKSIZE);
  if (sz == 0) {
    for (word i = 0; i <= MAX_OFFSET; i++)
      if (GC_valid_offsets[i]) map[i] = (unsigned char)BYTES_TO_WORDS(i);
  } else {
    /* the valid displacements that fit an object, found once */
    word obj_bytes = WORDS_TO_BYTES(sz);
    word displ[MAX_OFFSET + 1], nd = 0;
    for (word d = 0; d < obj_bytes && d <= MAX_OFFSET; d++)
      if (GC_valid_offsets[d]) displ[nd++] = d;
    word n = HBLK_WORDS / sz;
    for (word base = 0; base < n * obj_bytes; base += obj_bytes)
      for (word i = 0; i < nd; i++) map[base + displ[i]] = (unsigned char)BYTES_TO_WORDS(displ[i]);
  }
  GC_obj_map[sz] = map;
  return 1;
}

void GC_register_displacement(size_t offset)
{
  if (offset > MAX_OFFSET) GC_abort("Bad argument to GC_register_displacement");
  if (GC_valid_offsets[offset]) return;
  GC_valid_offsets[offset] = 1;
  GC_modws_valid_offsets[offset % 4] = 1;
  /* Existing maps learn the new displacement. */
  for (word sz = 0; sz <= MAXOBJSZ; sz++) {
    unsigned char *map = GC_obj_map[sz];
    if (map == 0) continue;
    if (sz == 0) {
      map[offset] = (unsigned char)BYTES_TO_WORDS(offset);
    } else {
      word obj_bytes = WORDS_TO_BYTES(sz);
      if (offset >= obj_bytes) continue;
      word n = HBLK_WORDS / sz;
      for (word o = 0; o < n; o++) map[o * obj_bytes + offset] = (unsigned char)BYTES_TO_WORDS(offset);
    }
  }
}

/* ---------------------------------------------------------- headers */

int GC_setup_header(hdr *hhdr, word sz, int kind, unsigned flags)
{
  hhdr->hb_sz = sz;
  hhdr->hb_obj_kind = (unsigned char)kind;
  hhdr->hb_flags = (unsigned char)flags;
  word descr = GC_obj_kinds[kind].ok_descriptor;
  if (GC_obj_kinds[kind].ok_relocate_descr) descr += WORDS_TO_BYTES(sz);
  hhdr->hb_descr = descr;
  if (!GC_add_map_entry(sz)) return 0;
  hhdr->hb_map = GC_obj_map[sz > MAXOBJSZ ? 0 : sz];
  memset(hhdr->hb_marks, 0, sizeof(hhdr->hb_marks));
  hhdr->hb_last_reclaimed = (unsigned short)GC_gc_no;
  return 1;
}

/* -------------------------------------------------------- free runs */

int GC_hblk_fl_from_blocks(word blocks)
{
  if (blocks <= 32) return (int)blocks;
  if (blocks >= 256) return N_HBLK_FLS;
  return (int)(32 + (blocks - 32) / 8);
}

/* Bit n (of lists 1 to 60) set: free list n is not empty. */
static unsigned long long nonempty_lists = 0;

int GC_next_free_list(int n)
{
  unsigned long long rest = nonempty_lists >> n;
  return rest ? n + __builtin_ctzll(rest) : 0;
}

static void remove_from_fl(hdr *hhdr, int n)
{
  if (hhdr->hb_prev == 0) {
    GC_hblkfreelist[n] = hhdr->hb_next;
    if (hhdr->hb_next == 0) nonempty_lists &= ~(1ull << n);
  } else {
    HDR(hhdr->hb_prev)->hb_next = hhdr->hb_next;
  }
  if (hhdr->hb_next != 0) HDR(hhdr->hb_next)->hb_prev = hhdr->hb_prev;
}

static void add_to_fl(struct hblk *h, hdr *hhdr)
{
  int index = GC_hblk_fl_from_blocks(divHBLKSZ(hhdr->hb_sz));
  struct hblk *second = GC_hblkfreelist[index];
  GC_hblkfreelist[index] = h;
  nonempty_lists |= 1ull << index;
  hhdr->hb_next = second;
  hhdr->hb_prev = 0;
  if (second != 0) HDR(second)->hb_prev = h;
  hhdr->hb_map = GC_invalid_map;
}

/* The free run that ends just before h, or 0. */
static struct hblk *free_block_ending_at(struct hblk *h)
{
  struct hblk *p = h - 1;
  hdr *phdr = HDR(p);
  while (phdr != 0 && IS_FORWARDING_ADDR_OR_NIL(phdr)) {
    p = FORWARDED_ADDR(p, phdr);
    phdr = HDR(p);
  }
  if (phdr != 0) return HBLK_IS_FREE(phdr) ? p : 0;
  p = GC_prev_block(h - 1);
  if (p != 0) {
    phdr = HDR(p);
    if (HBLK_IS_FREE(phdr) && (ptr_t)p + phdr->hb_sz == (ptr_t)h) return p;
  }
  return 0;
}

void GC_free_block(struct hblk *hbp)
{
  hdr *hhdr = HDR(hbp);
  if (HBLK_IS_FREE(hhdr)) {
    /* Already free: its size is in bytes now, and it is on a list. */
    GC_printf("Duplicate large block deallocation of 0x%lx\n", (word)hbp);
    return;
  }
  word size = (WORDS_TO_BYTES(hhdr->hb_sz) + HBLKSIZE - 1) & ~(word)HBLKMASK;
  GC_remove_counts(hbp, size);
  hhdr->hb_sz = size;
  hhdr->hb_map = GC_invalid_map;

  struct hblk *next = (struct hblk *)((word)hbp + size);
  hdr *nexthdr = HDR(next);
  struct hblk *prev = free_block_ending_at(hbp);
  if (nexthdr != 0 && !IS_FORWARDING_ADDR_OR_NIL(nexthdr) && HBLK_IS_FREE(nexthdr)) {
    remove_from_fl(nexthdr, GC_hblk_fl_from_blocks(divHBLKSZ(nexthdr->hb_sz)));
    hhdr->hb_sz += nexthdr->hb_sz;
    GC_remove_header(next);
  }
  if (prev != 0) {
    hdr *prevhdr = HDR(prev);
    remove_from_fl(prevhdr, GC_hblk_fl_from_blocks(divHBLKSZ(prevhdr->hb_sz)));
    prevhdr->hb_sz += hhdr->hb_sz;
    GC_remove_header(hbp);
    hbp = prev;
    hhdr = prevhdr;
  }
  GC_large_free_bytes += size;
  add_to_fl(hbp, hhdr);
}

/* Puts the run h of `bytes`, taken off the free lists, back on them as
   if it were freed, joined with its free neighbours: a run that looks
   free must be on a list, or freeing a neighbour unlinks it again. */
static void give_back_run(struct hblk *h, hdr *hhdr, word bytes)
{
  hhdr->hb_sz = BYTES_TO_WORDS(bytes);
  hhdr->hb_map = (unsigned char *)1; /* in use until freed */
  GC_large_free_bytes -= bytes;
  GC_free_block(h);
}

/* Takes the first `bytes` of the free run h (on list n) off the free
   lists; a longer rest gets its own header on its own list. Answers 0,
   with h still on its list, when no header could be made. */
static struct hblk *get_first_part(struct hblk *h, hdr *hhdr, word bytes, int n)
{
  word total = hhdr->hb_sz;
  if (total == bytes) {
    remove_from_fl(hhdr, n);
    return h;
  }
  struct hblk *rest = (struct hblk *)((word)h + bytes);
  hdr *rest_hdr = GC_install_header(rest);
  if (rest_hdr == 0) {
    GC_printf("Header allocation failed: the run stays free.\n");
    return 0;
  }
  remove_from_fl(hhdr, n);
  rest_hdr->hb_sz = total - bytes;
  rest_hdr->hb_flags = 0;
  add_to_fl(rest, rest_hdr);
  return h;
}

/* Splits the free run h (on list n) at mid: the front part goes back to
   the free lists, the part from mid is off them. */
static void split_block(struct hblk *h, hdr *hhdr, struct hblk *mid, hdr *mid_hdr, int n)
{
  word total = hhdr->hb_sz;
  word front = (word)mid - (word)h;
  remove_from_fl(hhdr, n);
  mid_hdr->hb_sz = total - front;
  mid_hdr->hb_flags = 0;
  mid_hdr->hb_map = GC_invalid_map;
  mid_hdr->hb_next = mid_hdr->hb_prev = 0;
  hhdr->hb_sz = front;
  add_to_fl(h, hhdr);
}

static unsigned dropped_count = 0;

static struct hblk *alloc_block_from_list(word words, int kind, unsigned flags, int n)
{
  word size_needed = (WORDS_TO_BYTES(words) + HBLKSIZE - 1) & ~(word)HBLKMASK;
  struct hblk *hbp;
  hdr *hhdr = 0;
  word size_avail = 0;

  for (hbp = GC_hblkfreelist[n]; hbp != 0; hbp = hhdr->hb_next) {
    hhdr = HDR(hbp);
    size_avail = hhdr->hb_sz;
    if (size_avail < size_needed) continue;
    if (size_avail != size_needed) {
      /* A shorter run next in the list that still fits is better. */
      struct hblk *nb = hhdr->hb_next;
      if (nb != 0) {
        word next_size = HDR(nb)->hb_sz;
        if (next_size < size_avail && next_size >= size_needed &&
            GC_is_black_listed(nb, size_needed) == 0)
          continue;
      }
    }
    if (kind != GC_UNCOLLECTABLE && (kind != GC_PTRFREE || size_needed > 3 * HBLKSIZE) &&
        !(flags & IGNORE_BLACK_LISTS)) {
      struct hblk *lasthbp = hbp;
      ptr_t search_end = (ptr_t)hbp + size_avail - size_needed;
      word orig_avail = size_avail;
      word eff_needed = (flags & IGNORE_OFF_PAGE) ? HBLKSIZE : size_needed;
      struct hblk *thishbp;
      while ((ptr_t)lasthbp <= search_end &&
             (thishbp = GC_is_black_listed(lasthbp, eff_needed)) != 0)
        lasthbp = thishbp;
      size_avail -= (word)lasthbp - (word)hbp;
      if ((ptr_t)lasthbp > (ptr_t)hbp + orig_avail) size_avail = 0;
      if (size_avail >= size_needed && lasthbp != hbp) {
        hdr *thishdr = GC_install_header(lasthbp);
        if (thishdr != 0) {
          split_block(hbp, hhdr, lasthbp, thishdr, n);
          /* The rest may belong to another list: take it now. */
          hbp = lasthbp;
          hhdr = thishdr;
          n = -1;
        } else {
          size_avail = 0;
        }
      } else if (size_avail < size_needed) {
        if (size_needed > GC_black_list_spacing && orig_avail - size_needed > GC_black_list_spacing) {
          /* Anything else risks unreasonable heap growth. */
          size_avail = orig_avail;
        } else if (size_needed == HBLKSIZE && size_avail == 0) {
          /* A wholly black-listed run: drop it now and then, so that we
             do not walk it forever; the next collection finds it again. */
          if ((++dropped_count & 3) == 0) {
            word total = hhdr->hb_sz;
            struct hblk *limit = hbp + divHBLKSZ(total);
            struct hblk *prev = hhdr->hb_prev;
            GC_words_wasted += BYTES_TO_WORDS(total);
            GC_large_free_bytes -= total;
            remove_from_fl(hhdr, n);
            for (struct hblk *h = hbp; h < limit; h++) {
              hdr *bh = (h == hbp) ? hhdr : GC_install_header(h);
              if (bh != 0) GC_setup_header(bh, HBLK_WORDS, GC_PTRFREE, 0);
            }
            if (prev == 0) return alloc_block_from_list(words, kind, flags, n);
            hbp = prev;
            hhdr = HDR(hbp);
          }
          continue;
        } else {
          continue;
        }
      }
    }
    if (size_avail >= size_needed) break;
  }
  if (hbp == 0) return 0;

  if (n >= 0) {
    hbp = get_first_part(hbp, hhdr, size_needed, n);
    if (hbp == 0) return 0;
  } else if (hhdr->hb_sz > size_needed) {
    /* Already off the lists after a split: give back the tail. */
    struct hblk *rest = (struct hblk *)((word)hbp + size_needed);
    hdr *rest_hdr = GC_install_header(rest);
    if (rest_hdr == 0) {
      give_back_run(hbp, hhdr, hhdr->hb_sz);
      return 0;
    }
    rest_hdr->hb_sz = hhdr->hb_sz - size_needed;
    rest_hdr->hb_flags = 0;
    add_to_fl(rest, rest_hdr);
  }

  if (!GC_install_counts(hbp, size_needed) || !GC_setup_header(hhdr, words, kind, flags & IGNORE_OFF_PAGE)) {
    give_back_run(hbp, hhdr, size_needed);
    return 0;
  }
  if (GC_obj_kinds[kind].ok_init && words > MAXOBJSZ) memset(hbp, 0, size_needed);
  GC_large_free_bytes -= size_needed;
  GC_fail_count = 0;
  return hbp;
}

/* Taking a run off a free list needs a header for the rest of the run.
   When few are at hand and the OS gives no more memory, the last block of
   a free run of two blocks or more becomes scratch memory for good, so that
   the free memory of a heap that has taken the address space stays usable.
   Done before any list is walked: no list changes under a walk. The block
   is inside a free run, so no header or count names it; it leaves the heap
   as if it had never been part of a section's free memory. */
static void keep_headers_at_hand(void)
{
  if (GC_headers_at_hand(4)) return;
  if (GC_more_scratch(0)) return;
  for (int n = N_HBLK_FLS; n >= 2; n--) {
    struct hblk *h = GC_hblkfreelist[n];
    if (h == 0) continue;
    hdr *hhdr = HDR(h);
    if (hhdr->hb_sz < 2 * HBLKSIZE) continue;
    remove_from_fl(hhdr, n);
    hhdr->hb_sz -= HBLKSIZE;
    GC_large_free_bytes -= HBLKSIZE;
    add_to_fl(h, hhdr);
    GC_more_scratch((ptr_t)h + hhdr->hb_sz);
    return;
  }
}

/* A run for one object of `words` words (or a block of small objects). */
struct hblk *GC_alloc_block(word words, int kind, unsigned flags)
{
  keep_headers_at_hand();
  word blocks = OBJ_SZ_TO_BLOCKS(words);
  int start_list = GC_hblk_fl_from_blocks(blocks);
  /* after a collection most lists are empty: the freed blocks have
     joined into a few long runs */
  for (int i = GC_next_free_list(start_list); i != 0; i = GC_next_free_list(i + 1)) {
    struct hblk *result = alloc_block_from_list(words, kind, flags, i);
    if (result != 0) return result;
  }
  return 0;
}

/* ------------------------------------------------------ heap sections */

static int sections_full(void)
{
  if (GC_n_heap_sects < MAX_HEAP_SECTS) return 0;
  static int told = 0;
  if (!told++) GC_err_printf("Too many heap sections: Increase MAXHINCR or MAX_HEAP_SECTS\n");
  return 1;
}

/* With the section table full the memory is not added (the heap stops
   growing; see GC_expand_heap). */
void GC_add_to_heap(struct hblk *p, word bytes)
{
  if (sections_full()) return;
  hdr *phdr = GC_install_header(p);
  if (phdr == 0) return; /* the memory is lost, nothing else breaks */
  GC_heap_sects[GC_n_heap_sects].hs_start = (ptr_t)p;
  GC_heap_sects[GC_n_heap_sects].hs_bytes = bytes;
  GC_n_heap_sects++;
  phdr->hb_sz = BYTES_TO_WORDS(bytes);
  phdr->hb_map = (unsigned char *)1; /* in use until freed below */
  phdr->hb_flags = 0;
  GC_free_block(p);
  GC_heapsize += bytes;
  if ((word)p - sizeof(word) < GC_least_plausible_heap_addr)
    GC_least_plausible_heap_addr = (word)p - sizeof(word);
  if ((word)p + bytes >= GC_greatest_plausible_heap_addr)
    GC_greatest_plausible_heap_addr = (word)p + bytes;
}

int GC_expand_heap(word n)
{
  if (n < 16) n = 16;
  if (n >= ((word)1 << 19)) return 0; /* 2 GB: more than the address space */
  if (sections_full()) return 0;     /* as if the OS had refused */
  if (GC_os_table_nearly_full()) {
    static int told = 0;
    if (!told++) GC_err_printf("Too many heap sections\n");
    return 0;
  }
  word bytes = n * HBLKSIZE;
  bytes = (bytes + GC_page_size - 1) & ~(GC_page_size - 1);
  struct hblk *space = (struct hblk *)GC_get_mem(bytes);
  if (space == 0) return 0;
  /* Widen the plausible range towards where the heap is likely to grow
     next, so that the black lists see false pointers into it early. */
  word slop = 32 * GC_scan_threshold();
  if (slop < 10 * 1024 * 1024) slop = 10 * 1024 * 1024;
  word start = (word)space;
  if ((last_heap_addr == 0 && (start & 0x80000000u)) ||
      (last_heap_addr != 0 && last_heap_addr > start)) {
    word low = start > slop ? start - slop : 0;
    if (low < GC_least_plausible_heap_addr) GC_least_plausible_heap_addr = low;
  } else {
    word high = start + bytes + slop;
    if (high < start) high = ~(word)0;
    if (high > GC_greatest_plausible_heap_addr) GC_greatest_plausible_heap_addr = high;
  }
  prev_heap_addr = last_heap_addr;
  last_heap_addr = start;
  GC_add_to_heap(space, bytes);
  return 1;
}

/* ------------------------------------------- cutting a fresh block */

/* Objects of 1, 2 or 4 words of a clearing kind, 16 bytes at a store:
   each store writes whole objects, their links to the next ones included
   (every processor the system runs on has SSE2; the block is aligned). The
   last link points past the block, for the caller to replace. */
__attribute__((target("sse2"))) static void cut_by_lines(word *p, word sz)
{
  __m128i link, step;
  if (sz == 1) {
    link = _mm_setr_epi32((int)(p + 1), (int)(p + 2), (int)(p + 3), (int)(p + 4));
    step = _mm_set1_epi32(16);
  } else if (sz == 2) {
    link = _mm_setr_epi32((int)(p + 2), 0, (int)(p + 4), 0);
    step = _mm_setr_epi32(16, 0, 16, 0);
  } else {
    link = _mm_setr_epi32((int)(p + 4), 0, 0, 0);
    step = _mm_setr_epi32(16, 0, 0, 0);
  }
  /* four stores a round, each with its own run of links */
  __m128i step2 = _mm_add_epi32(step, step);
  __m128i link1 = _mm_add_epi32(link, step), link2 = _mm_add_epi32(link, step2);
  __m128i link3 = _mm_add_epi32(link1, step2), step4 = _mm_add_epi32(step2, step2);
  for (__m128i *q = (__m128i *)p, *end = (__m128i *)(p + HBLK_WORDS); q < end; q += 4) {
    _mm_store_si128(q, link);
    _mm_store_si128(q + 1, link1);
    _mm_store_si128(q + 2, link2);
    _mm_store_si128(q + 3, link3);
    link = _mm_add_epi32(link, step4);
    link1 = _mm_add_epi32(link1, step4);
    link2 = _mm_add_epi32(link2, step4);
    link3 = _mm_add_epi32(link3, step4);
  }
}

void GC_new_free_list(word sz, int kind, unsigned flags)
{
  struct hblk *h = GC_alloc_block(sz, kind, flags);
  if (h == 0) return;
  hdr *hhdr = HDR(h);
  if (kind == GC_UNCOLLECTABLE) memset(hhdr->hb_marks, 0xff, sizeof(hhdr->hb_marks));
  void **flh = &GC_fast.freelist[kind][sz];
  word *p = (word *)h;
  word *last = p + (HBLK_WORDS / sz - 1) * sz;
  if (GC_obj_kinds[kind].ok_init && (sz == 1 || sz == 2 || sz == 4)) {
    cut_by_lines(p, sz);
  } else {
    if (GC_obj_kinds[kind].ok_init) memset(p, 0, HBLKSIZE);
    for (; p < last; p += sz) p[0] = (word)(p + sz);
  }
  *last = (word)*flh;
  *flh = h;
}
