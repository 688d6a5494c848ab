/* headers.cpp - scratch memory and the two-level index from block
   addresses to block headers. */
#include "gc_priv.h"

/* ------------------------------------------------------ scratch memory */

#define SCRATCH_CHUNK (64 * 1024)

static ptr_t scratch_free_ptr = 0;
static ptr_t scratch_end_ptr = 0;

/* Scratch memory kept back for when the OS gives no more: once the heap
   has taken the address space, taking a run off a free list still needs a
   header for the rest of the run, and without one the free memory of the
   heap could not be used at all. */
#define SCRATCH_RESERVE (256 * 1024)
static ptr_t reserve_free_ptr = 0;
static ptr_t reserve_end_ptr = 0;

static ptr_t from_reserve(word bytes)
{
  if (bytes > (word)(reserve_end_ptr - reserve_free_ptr)) return 0;
  ptr_t result = reserve_free_ptr;
  reserve_free_ptr += bytes;
  return result;
}

/* A bump allocator for the collector's own tables; never freed, never
   scanned. Answers 0 when the OS gives no more memory. */
ptr_t GC_scratch_alloc(word bytes)
{
  bytes = (bytes + 7) & ~(word)7;
  if (bytes <= (word)(scratch_end_ptr - scratch_free_ptr)) {
    ptr_t result = scratch_free_ptr;
    scratch_free_ptr += bytes;
    return result;
  }
  if (bytes >= SCRATCH_CHUNK) {
    word rounded = (bytes + GC_page_size - 1) & ~(GC_page_size - 1);
    ptr_t big = GC_get_mem(rounded);
    return big ? big : from_reserve(bytes);
  }
  ptr_t chunk = GC_get_mem(SCRATCH_CHUNK);
  if (chunk == 0) {
    word rounded = (bytes + GC_page_size - 1) & ~(GC_page_size - 1);
    ptr_t small = GC_get_mem(rounded);
    return small ? small : from_reserve(bytes);
  }
  scratch_free_ptr = chunk + bytes;
  scratch_end_ptr = chunk + SCRATCH_CHUNK;
  return chunk;
}

/* -------------------------------------------------------- header index */

bottom_index *GC_top_index[TOP_SZ];
bottom_index *GC_all_nils = 0;
bottom_index *GC_all_bottom_indices = 0;
bottom_index *GC_all_bottom_indices_end = 0;

/* Free headers: a stack of their addresses in scratch memory, so that
   taking one reads no header (a freed header is long out of the cache by
   the time a run is split again); headers that find the stack full and
   cannot grow it are linked through their next field instead. */
static hdr **free_hdrs = 0;
static word free_hdr_count = 0, free_hdr_capacity = 0;
static hdr *hdr_free_list = 0;

static int grow_free_hdrs(void)
{
  word cap = free_hdr_capacity ? 2 * free_hdr_capacity : 1024;
  hdr **a = (hdr **)GC_scratch_alloc(cap * sizeof(hdr *));
  if (a == 0) return 0;
  if (free_hdr_count) memcpy(a, free_hdrs, free_hdr_count * sizeof(hdr *));
  free_hdrs = a; /* the old array is abandoned: scratch memory is never freed */
  free_hdr_capacity = cap;
  return 1;
}

/* Headers to be had without asking the OS: free ones and the room left in
   scratch memory and in its reserve. */
int GC_headers_at_hand(word n)
{
  word have = free_hdr_count + (hdr_free_list != 0) +
              (word)(scratch_end_ptr - scratch_free_ptr) / sizeof(hdr) +
              (word)(reserve_end_ptr - reserve_free_ptr) / sizeof(hdr);
  return have >= n;
}

/* More scratch memory: a chunk from the OS, else the block given (taken
   out of the heap for good by the caller), else nothing. */
int GC_more_scratch(ptr_t block)
{
  ptr_t chunk = GC_get_mem(SCRATCH_CHUNK);
  word bytes = SCRATCH_CHUNK;
  if (chunk == 0) {
    if (block == 0) return 0;
    chunk = block;
    bytes = HBLKSIZE;
  }
  scratch_free_ptr = chunk;
  scratch_end_ptr = chunk + bytes;
  return 1;
}

void GC_init_headers(void)
{
  reserve_free_ptr = GC_get_mem(SCRATCH_RESERVE);
  if (reserve_free_ptr) reserve_end_ptr = reserve_free_ptr + SCRATCH_RESERVE;
  GC_all_nils = (bottom_index *)GC_scratch_alloc(sizeof(bottom_index));
  if (GC_all_nils == 0) GC_exit_startup("Insufficient memory for GC_all_nils\n");
  memset(GC_all_nils, 0, sizeof(bottom_index));
  for (int i = 0; i < TOP_SZ; i++) GC_top_index[i] = GC_all_nils;
}

/* Makes sure the 4 MB region of addr has a real bottom index. */
static int get_index(word addr)
{
  word hi = addr >> (LOG_HBLKSIZE + LOG_BOTTOM_SZ);
  if (GC_top_index[hi] != GC_all_nils) return 1;
  bottom_index *r = (bottom_index *)GC_scratch_alloc(sizeof(bottom_index));
  if (r == 0) return 0;
  memset(r, 0, sizeof(bottom_index));
  r->key = hi;
  /* Insert into the list sorted by key. */
  bottom_index *prev = 0, *p = GC_all_bottom_indices;
  while (p != 0 && p->key < hi) {
    prev = p;
    p = p->asc_link;
  }
  r->desc_link = prev;
  r->asc_link = p;
  if (prev == 0) GC_all_bottom_indices = r;
  else prev->asc_link = r;
  if (p == 0) GC_all_bottom_indices_end = r;
  else p->desc_link = r;
  GC_top_index[hi] = r;
  return 1;
}

static hdr *alloc_hdr(void)
{
  if (free_hdr_count) {
    hdr *result = free_hdrs[--free_hdr_count];
    /* the next one taken: its lines arrive while a block is used up
       (prefetcht0 came with SSE; every processor Windows runs on now has
       it, and the compiler is not told so) */
    if (free_hdr_count) {
      const char *next = (const char *)free_hdrs[free_hdr_count - 1];
      for (word b = 0; b < sizeof(hdr); b += 64) __asm__("prefetcht0 %0" : : "m"(next[b]));
    }
    return result;
  }
  if (hdr_free_list != 0) {
    hdr *result = hdr_free_list;
    hdr_free_list = (hdr *)result->hb_next;
    return result;
  }
  return (hdr *)GC_scratch_alloc(sizeof(hdr));
}

hdr *GC_install_header(struct hblk *h)
{
  if (!get_index((word)h)) return 0;
  hdr *result = alloc_hdr();
  if (result == 0) return 0;
  memset(result, 0, sizeof(hdr));
  SET_HDR(h, result);
  return result;
}

void GC_remove_header(struct hblk *h)
{
  hdr *hhdr = HDR(h);
  if (free_hdr_count < free_hdr_capacity || grow_free_hdrs()) {
    free_hdrs[free_hdr_count++] = hhdr;
  } else {
    hhdr->hb_next = (struct hblk *)hdr_free_list;
    hdr_free_list = hhdr;
  }
  SET_HDR(h, 0);
}

/* Later blocks of a run of sz bytes at h lead back to h. */
int GC_install_counts(struct hblk *h, word sz)
{
  struct hblk *hbp;
  for (hbp = h; (ptr_t)hbp < (ptr_t)h + sz; hbp += BOTTOM_SZ)
    if (!get_index((word)hbp)) return 0;
  if (!get_index((word)h + sz - 1)) return 0;
  word n = divHBLKSZ(sz);
  for (word i = 1; i < n; i++) SET_HDR(h + i, (hdr *)(i > MAX_JUMP ? MAX_JUMP : i));
  return 1;
}

void GC_remove_counts(struct hblk *h, word sz)
{
  word n = divHBLKSZ(sz);
  for (word i = 1; i < n; i++) SET_HDR(h + i, 0);
}

/* The header of the run that holds p, stepping back over counts; 0 when
   p is in no heap block. */
hdr *GC_find_header(ptr_t p)
{
  struct hblk *h = HBLKPTR(p);
  hdr *hhdr = HDR(h);
  if (hhdr == 0) return 0;
  while (IS_FORWARDING_ADDR_OR_NIL(hhdr)) {
    h = FORWARDED_ADDR(h, hhdr);
    hhdr = HDR(h);
    if (hhdr == 0) return 0;
  }
  return hhdr;
}

/* The first block at or after h that starts a run in use, or 0. */
struct hblk *GC_next_used_block(struct hblk *h)
{
  word hi = (word)h >> (LOG_HBLKSIZE + LOG_BOTTOM_SZ);
  bottom_index *bi = GC_top_index[hi];
  word j = ((word)h >> LOG_HBLKSIZE) & (BOTTOM_SZ - 1);
  if (bi == GC_all_nils) {
    bi = GC_all_bottom_indices;
    while (bi != 0 && bi->key < hi) bi = bi->asc_link;
    j = 0;
  }
  while (bi != 0) {
    while (j < BOTTOM_SZ) {
      hdr *hhdr = bi->index[j];
      if (IS_FORWARDING_ADDR_OR_NIL(hhdr)) {
        j++;
      } else {
        if (!HBLK_IS_FREE(hhdr))
          return (struct hblk *)(((bi->key << LOG_BOTTOM_SZ) + j) << LOG_HBLKSIZE);
        j += divHBLKSZ(hhdr->hb_sz);
      }
    }
    j = 0;
    bi = bi->asc_link;
  }
  return 0;
}

/* The last block at or before h that has a header, or 0. */
struct hblk *GC_prev_block(struct hblk *h)
{
  word hi = (word)h >> (LOG_HBLKSIZE + LOG_BOTTOM_SZ);
  bottom_index *bi = GC_top_index[hi];
  signed_word j = ((word)h >> LOG_HBLKSIZE) & (BOTTOM_SZ - 1);
  if (bi == GC_all_nils) {
    bi = GC_all_bottom_indices_end;
    while (bi != 0 && bi->key > hi) bi = bi->desc_link;
    j = BOTTOM_SZ - 1;
  }
  while (bi != 0) {
    while (j >= 0) {
      hdr *hhdr = bi->index[j];
      if (hhdr == 0) {
        j--;
      } else if (IS_FORWARDING_ADDR_OR_NIL(hhdr)) {
        j -= (signed_word)(word)hhdr;
      } else {
        return (struct hblk *)(((bi->key << LOG_BOTTOM_SZ) + (word)j) << LOG_HBLKSIZE);
      }
    }
    j = BOTTOM_SZ - 1;
    bi = bi->desc_link;
  }
  return 0;
}

/* Calls fn on every block that has a header (in use or free). */
void GC_apply_to_all_blocks(void (*fn)(struct hblk *h, word client_data), word client_data)
{
  for (bottom_index *bi = GC_all_bottom_indices; bi != 0; bi = bi->asc_link) {
    signed_word j = BOTTOM_SZ - 1;
    while (j >= 0) {
      hdr *hhdr = bi->index[j];
      if (IS_FORWARDING_ADDR_OR_NIL(hhdr)) {
        j -= (hhdr == 0) ? 1 : (signed_word)(word)hhdr;
      } else {
        if (!HBLK_IS_FREE(hhdr))
          fn((struct hblk *)(((bi->key << LOG_BOTTOM_SZ) + (word)j) << LOG_HBLKSIZE),
             client_data);
        j--;
      }
    }
  }
}
