/* gc_priv.h - the collector's private data and internal entry points.

   Invariants held between collections:
   - Every block in use and every free run has a header outside the block,
     found through the two-level index. Later blocks of a run in use hold a
     count (1..4095) that leads back to the first block; blocks inside a
     free run hold 0.
   - A free run's header has hb_map == GC_invalid_map.
   - Free objects of clearing kinds are zero apart from their link word.
   - The mark state is MS_NONE; mark bits hold the result of the last
     marking (uncollectable blocks keep all bits set). */
#ifndef GC_PRIV_H
#define GC_PRIV_H

#include "gc.h"
#include <stdint.h>
#include <string.h>

typedef GC_word word;
typedef GC_signed_word signed_word;
typedef char *ptr_t;

#define LOG_HBLKSIZE 12
#define HBLKSIZE 4096
#define HBLKMASK (HBLKSIZE - 1)
#define HBLK_WORDS (HBLKSIZE / 4)            /* 1024 */
#define MAXOBJSZ GC_MAXOBJSZ                 /* words */
#define MAXOBJBYTES GC_MAXOBJBYTES
#define MARK_BITS_SZ (HBLK_WORDS / 32)       /* words of mark bits */
#define OBJ_INVALID 127                      /* object-map entry: no object start */
#define MAX_OFFSET 507                       /* largest displacement */
#define BYTES_TO_WORDS(n) ((word)(n) >> 2)
#define WORDS_TO_BYTES(n) ((word)(n) << 2)
#define ROUNDED_UP_WORDS(n) (((word)(n) + 3) >> 2)
#define HBLKPTR(p) ((struct hblk *)((word)(p) & ~(word)HBLKMASK))
#define HBLKDISPL(p) ((word)(p) & HBLKMASK)
#define OBJ_SZ_TO_BLOCKS(sz) (((sz) * 4 + HBLKSIZE - 1) >> LOG_HBLKSIZE)
#define divHBLKSZ(n) ((n) >> LOG_HBLKSIZE)

struct hblk {
  char hb_body[HBLKSIZE];
};

/* One per block run, kept outside the block. */
typedef struct GC_block_header {
  word hb_sz;                   /* in use: object size in words; free: run bytes */
  struct hblk *hb_next;         /* free-list links of a free run; reclaim list */
  struct hblk *hb_prev;
  word hb_descr;                /* mark descriptor: bytes to scan, 0 for none */
  unsigned char *hb_map;        /* object map; GC_invalid_map for a free run */
  unsigned char hb_obj_kind;
  unsigned char hb_flags;       /* IGNORE_OFF_PAGE */
  unsigned short hb_last_reclaimed;
  word hb_marks[MARK_BITS_SZ];  /* one bit per word of the block */
} hdr;

#define IGNORE_OFF_PAGE 1
/* An allocation flag, never stored in a header: take black-listed pages
   too (the last try before the heap is out of memory). */
#define IGNORE_BLACK_LISTS 2

/* ------------------------------------------------------- header index */

#define LOG_BOTTOM_SZ 10
#define BOTTOM_SZ (1 << LOG_BOTTOM_SZ)
#define LOG_TOP_SZ 10
#define TOP_SZ (1 << LOG_TOP_SZ)
#define MAX_JUMP 4095          /* largest count entry */

typedef struct bottom_index {
  hdr *index[BOTTOM_SZ];
  struct bottom_index *asc_link;    /* next bottom index by key */
  struct bottom_index *desc_link;   /* previous one */
  word key;                         /* top index */
} bottom_index;

extern bottom_index *GC_top_index[TOP_SZ];
extern bottom_index *GC_all_nils;
extern bottom_index *GC_all_bottom_indices;      /* lowest key first */
extern bottom_index *GC_all_bottom_indices_end;

#define HDR(p) \
  (GC_top_index[(word)(p) >> (LOG_HBLKSIZE + LOG_BOTTOM_SZ)] \
       ->index[((word)(p) >> LOG_HBLKSIZE) & (BOTTOM_SZ - 1)])
#define SET_HDR(p, h) (HDR(p) = (h))
#define IS_FORWARDING_ADDR_OR_NIL(h) ((word)(h) <= MAX_JUMP)
#define FORWARDED_ADDR(h, fw) ((struct hblk *)(h) - (word)(fw))
#define HBLK_IS_FREE(hh) ((hh)->hb_map == GC_invalid_map)

void GC_init_headers(void);
hdr *GC_install_header(struct hblk *h);        /* 0 when out of scratch */
void GC_remove_header(struct hblk *h);
int GC_install_counts(struct hblk *h, word sz); /* sz in bytes */
void GC_remove_counts(struct hblk *h, word sz);
struct hblk *GC_next_used_block(struct hblk *h); /* first block >= h in use, or 0 */
struct hblk *GC_prev_block(struct hblk *h);     /* last block <= h with a header */
hdr *GC_find_header(ptr_t p);                   /* header of the run holding p, or 0 */
void GC_apply_to_all_blocks(void (*fn)(struct hblk *h, word client_data),
                            word client_data);

ptr_t GC_scratch_alloc(word bytes);
/* Whether n headers can be had without asking the OS. */
int GC_headers_at_hand(word n);
/* Starts a new scratch chunk from the OS, or else from `block` (a heap
   block the caller gives up for good; 0 for none): 0 when neither. */
int GC_more_scratch(ptr_t block);

/* ------------------------------------------------------ heap sections */

/* Growth steps are at most 2 MB for small requests, so a heap that fills the
   2 GB address space needs about 1000 sections. */
#define MAX_HEAP_SECTS 4096

struct GC_heap_section {
  ptr_t hs_start;
  word hs_bytes;
};

/* Private tables: a root exclusion, never scanned. */
struct GC_arrays_s {
  word heapsize;
  word large_free_bytes;
  word words_freed;           /* explicitly freed since the last collection */
  word words_wasted;
  word words_finalized;       /* kept alive by finalization last time */
  word non_gc_bytes;          /* uncollectable bytes */
  word non_gc_bytes_at_gc;
  word words_allocd_before_gc;
  word words_marked;          /* in marked objects at the last collection */
  word n_heap_sects;
  struct GC_heap_section heap_sects[MAX_HEAP_SECTS];
  struct hblk *hblkfreelist[61];  /* 1..60 */
  unsigned char *obj_map[MAXOBJSZ + 1]; /* [0] large objects */
  char valid_offsets[HBLKSIZE];
  char modws_valid_offsets[4];
  word *reclaim_store[GC_KINDS];
};
extern struct GC_arrays_s GC_arrays;

#define GC_heapsize GC_arrays.heapsize
#define GC_large_free_bytes GC_arrays.large_free_bytes
#define GC_words_allocd GC_fast.words_allocd
#define GC_words_freed GC_arrays.words_freed
#define GC_words_wasted GC_arrays.words_wasted
#define GC_words_finalized GC_arrays.words_finalized
#define GC_non_gc_bytes GC_arrays.non_gc_bytes
#define GC_non_gc_bytes_at_gc GC_arrays.non_gc_bytes_at_gc
#define GC_words_allocd_before_gc GC_arrays.words_allocd_before_gc
#define GC_words_marked GC_arrays.words_marked
#define GC_n_heap_sects GC_arrays.n_heap_sects
#define GC_heap_sects GC_arrays.heap_sects
#define GC_hblkfreelist GC_arrays.hblkfreelist
#define GC_obj_map GC_arrays.obj_map
#define GC_valid_offsets GC_arrays.valid_offsets
#define GC_modws_valid_offsets GC_arrays.modws_valid_offsets

extern word GC_least_plausible_heap_addr;
extern word GC_greatest_plausible_heap_addr;
extern unsigned char *GC_invalid_map;
extern word GC_gc_no;
extern int GC_is_initialized;
extern word GC_page_size;
extern word GC_fail_count;

#define N_HBLK_FLS 60
int GC_hblk_fl_from_blocks(word blocks);
/* The first list of free runs from list n (1 to 61) on that is not
   empty, or 0: found from a bit per list, kept with the lists. */
int GC_next_free_list(int n);
struct hblk *GC_alloc_block(word words, int kind, unsigned flags);
void GC_free_block(struct hblk *h);
int GC_expand_heap(word n);
void GC_add_to_heap(struct hblk *p, word bytes);
int GC_add_map_entry(word sz);
void GC_new_free_list(word sz, int kind, unsigned flags);
int GC_setup_header(hdr *hhdr, word sz, int kind, unsigned flags);

/* ------------------------------------------------------------ marking */

typedef struct mse {
  word *mse_start;
  word mse_descr;             /* bytes */
} mse;

#define MS_NONE 0
#define MS_PUSH_UNCOLLECTABLE 2
#define MS_ROOTS_PUSHED 3
#define MS_PARTIALLY_INVALID 4
#define MS_INVALID 5

extern int GC_mark_state;
extern mse *GC_mark_stack;
extern mse *GC_mark_stack_top;      /* last entry in use; below the stack when empty */
extern mse *GC_mark_stack_limit;
extern word GC_mark_stack_size;
extern int GC_mark_stack_too_small;
extern int GC_objects_are_marked;

#define INITIAL_MARK_STACK_SIZE 4096
#define GC_MARK_STACK_DISCARDS 512
#define MAX_ROOT_SETS 512
#define MAX_EXCLUSIONS 128

struct roots {
  ptr_t r_start;
  ptr_t r_end;
  int r_tmp;
};
extern struct roots GC_static_roots[MAX_ROOT_SETS];
extern int GC_n_root_sets;
extern word GC_root_size;

void GC_init_mark_stack(void);
void GC_clear_marks(void);
void GC_initiate_gc(void);
void GC_mark_from_mark_stack(void);
void GC_push_roots(int all);
void GC_push_one_stack(word p);           /* stack strictness */
void GC_mark_and_push_heap(word p);       /* heap strictness */
void GC_push_object(ptr_t obj);           /* the object's contents, by descriptor */
void GC_exclude_static_roots(void *start, void *finish);
void GC_add_roots_inner(ptr_t b, ptr_t e, int tmp);
void GC_remove_tmp_roots(void);
void GC_signal_mark_stack_overflow(void);

static inline int GC_mark_stack_empty(void) { return GC_mark_stack_top < GC_mark_stack; }

static inline void GC_set_mark_bit(ptr_t p)
{
  hdr *hhdr = HDR(p);
  word k = BYTES_TO_WORDS(HBLKDISPL(p));
  hhdr->hb_marks[k >> 5] |= (word)1 << (k & 31);
}
static inline void GC_clear_mark_bit(ptr_t p)
{
  hdr *hhdr = HDR(p);
  word k = BYTES_TO_WORDS(HBLKDISPL(p));
  hhdr->hb_marks[k >> 5] &= ~((word)1 << (k & 31));
}
static inline int GC_is_marked(ptr_t p)
{
  hdr *hhdr = HDR(p);
  word k = BYTES_TO_WORDS(HBLKDISPL(p));
  return (int)((hhdr->hb_marks[k >> 5] >> (k & 31)) & 1);
}

/* ----------------------------------------------- sweeping, black lists */

extern word GC_black_list_spacing;
extern word GC_total_stack_black_listed;

void GC_bl_init(void);
void GC_promote_black_lists(void);
void GC_add_to_black_list_normal(word p);
void GC_add_to_black_list_stack(word p);
struct hblk *GC_is_black_listed(struct hblk *h, word len);
int GC_black_list_bits(word addr);
word GC_number_stack_black_listed(struct hblk *start, struct hblk *endp1);

void GC_start_reclaim(void);
void GC_reclaim_block(struct hblk *hbp);
void GC_continue_reclaim(word sz, int kind);
void *GC_refill_free_list(word sz, int kind);

/* ------------------------------------------------------- finalization */

void GC_finalize(void);
void GC_register_finalization_roots(void);

/* ------------------------------------------------- collection control */

int GC_should_collect(void);
/* 1 after a collection or a growth of the heap, 0 when the heap cannot grow. */
int GC_collect_or_expand(word needed_blocks, int ignore_off_page);
/* Collects when anything was allocated since the last collection: 1 then. */
int GC_collect_before_giving_up(void);
/* The end of a failed allocation: the out-of-memory hook, then the
   warning; 1 instead when the hook gave memory back and the request is
   to be tried again. */
int GC_out_of_memory(void);
void GC_try_to_collect(void);
/* Words to allocate before a collection is due. */
word GC_collection_threshold(void);
/* Its part that follows the size of what a collection scans. */
word GC_scan_threshold(void);
void GC_clear_changing_list(void);
void *GC_clear_stack(void *arg);
void GC_extend_size_map(word bytes);
void GC_warn(const char *msg, word arg);
void GC_exit_startup(const char *msg) __attribute__((noreturn));

/* -------------------------------------------------------- Win32 layer */

ptr_t GC_get_mem(word bytes);
word GC_get_writable_length(ptr_t p, ptr_t *base);
void GC_push_registers(void);
void GC_save_mutator_state(void);
void GC_forget_mutator_state(void);
word GC_mutator_sp(void);
word GC_approx_sp(void);
void GC_register_data_segments(void);
int GC_is_os_allocation(ptr_t base);
int GC_os_table_nearly_full(void);
void GC_os_init(void);

static inline word GC_min(word a, word b) { return a < b ? a : b; }
static inline word GC_max(word a, word b) { return a > b ? a : b; }

#endif /* GC_PRIV_H */
