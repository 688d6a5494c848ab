/* gc.h - the memory manager's public interface.

   A conservative, non-moving mark-and-sweep collector that owns all memory
   of the process. Callers never free collected memory; unreachable objects
   are found by scanning the native stack, the processor registers and the
   explicitly registered root ranges for words that look like pointers into
   the heap.

   Rules every caller keeps:
   - Only the one OS thread that runs the interpreter calls the collector.
   - Data sections are not scanned (GC_registered_statics_only is set before
     the first allocation). A static that may hold a collected pointer is
     registered with GC_add_root (C++) or GC_add_root_range before its
     first store.
   - A word on the native stack or in a register keeps alive the object it
     points into, wherever inside. A word inside a heap object or a root
     range counts only when it points exactly at an object's first byte
     (or at a displacement registered with GC_register_displacement).
   - Finalizers run only at safe points: at the start of an allocation that
     misses the free lists, and after GC_collect_now. Never during a
     collection and never re-entrantly.

   Native C++ objects (toolkit, editor, runtime) live in collected memory.
   The root class of such a hierarchy is written like this:

     class nyObject {
     public:
       // The virtual destructor must be the first virtual function of the
       // root class: with the Itanium C++ ABI that MinGW uses it fills
       // vtable slots 0 (complete-object destructor, frees nothing) and 1
       // (deleting destructor). GC_native_cleanup_thunk calls slot 0.
       virtual ~nyObject() { GC_register_finalizer_skip_self(this, 0, 0, 0, 0); }
       static void *operator new(size_t n) { return GC_native_new(n); }
       static void operator delete(void *p) { GC_native_delete(p); }
       nyObject() { GC_native_register_cleanup(this); }
     };

   The root class must be the first (primary) base of every derived class,
   so that `this` in its constructor is the start of the collected object.
   The destructor removes the cleanup, so an explicit `delete` (which runs
   the destructor and frees nothing) is not followed by a second
   destruction when the object is collected. */
#ifndef GC_H
#define GC_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#define GC_INLINE inline
#else
#define GC_INLINE static inline
#endif

/* ---------------------------------------------------------------- types */

typedef unsigned long GC_word;      /* 32 bits on this platform */
typedef long GC_signed_word;

/* Finalizers are called as finalizer(object, client data). */
typedef void (*GC_finalization_proc)(void *obj, void *client_data);
/* Warnings: a format text and one argument. */
typedef void (*GC_warn_proc)(const char *msg, GC_word arg);
typedef void (*GC_hook_proc)(void);
typedef void (*GC_push_last_roots_proc)(int all);

/* Object kinds. */
#define GC_PTRFREE 0        /* never scanned, not cleared */
#define GC_NORMAL 1         /* scanned over its whole length, cleared */
#define GC_UNCOLLECTABLE 2  /* scanned, never reclaimed, cleared */
#define GC_STUBBORN 3       /* like normal; on the changing list until finished */
#define GC_FILLED 4         /* scanned like normal, not cleared: see GC_alloc_filled */
#define GC_KINDS 5

#define GC_WORD_BYTES 4
#define GC_HBLKSIZE 4096                 /* heap block */
#define GC_MAXOBJSZ 512                  /* largest small object, words */
#define GC_MAXOBJBYTES 2048              /* largest small object, bytes */

struct hblk;                            /* a 4096-byte heap block */

/* One per object kind. The free-list heads live in GC_fast (below). */
typedef struct GC_object_kind {
  void **ok_freelist;                   /* 513 heads, by size in words */
  struct hblk **ok_reclaim_list;        /* 513 lists of blocks to sweep */
  GC_word ok_descriptor;                /* base mark descriptor */
  int ok_relocate_descr;                /* add the object length in bytes */
  int ok_init;                          /* objects handed out cleared */
} GC_object_kind;

extern GC_object_kind GC_obj_kinds[GC_KINDS];

/* Request size in bytes -> object size in words, for small requests. An
   entry of 0 is filled on first use by the general path. */
extern unsigned short GC_size_map[GC_MAXOBJBYTES + 1];

/* The state the inline allocation fast path touches. Free objects are
   linked through their first word; index 0 is unused and always empty, so
   a size-map entry of 0 falls through to the general path. This block is
   a root exclusion: it is never scanned. */
struct GC_fast_state {
  void *freelist[GC_KINDS][GC_MAXOBJSZ + 1];
  GC_word words_allocd;                 /* since the last collection */
};
extern struct GC_fast_state GC_fast;

/* ----------------------------------------------------------- mode word */

/* 1: data sections are never scanned; statics are registered explicitly.
   Set as the very first action of the program. */
extern int GC_registered_statics_only;

/* ----------------------------------------------------------- hook words */

/* Each is read at the moment of use; null when unset. All but the
   out-of-memory hook run inside a collection: they must not allocate.
   The out-of-memory hook may escape (longjmp) instead of returning; the
   allocation then never returns, and the heap stays consistent. */
extern GC_hook_proc GC_collect_start_hook;   /* before marking */
extern GC_hook_proc GC_collect_end_hook;     /* after the collection */
extern GC_hook_proc GC_out_of_memory_hook;   /* heap can grow no more */
extern GC_push_last_roots_proc GC_push_last_roots_hook; /* end of root pushing */
extern GC_hook_proc GC_eager_level_hook;     /* after level-1 and level-2 passes */
/* For code run from GC_eager_level_hook: nonzero when the pass just run
   queued objects and marked from them. When zero the pass marked nothing,
   so what was marked is what the push-last-roots hook or the previous
   eager-level hook left. */
int GC_eager_level_marked(void);
extern GC_hook_proc GC_finalization_end_hook; /* end of the finalization pass */

/* ----------------------------------------------------------- allocation */

/* General path for any kind: runs pending finalizers, initialises the
   collector, refills free lists, collects or grows the heap. */
void *GC_generic_alloc(size_t bytes, int kind);

/* The size classes up to 64 bytes never change (the size map's first 65
   entries): for a request of a size known when compiling, the class is
   known too. Before the collector is initialised its free lists are all
   empty, so the general path runs first whatever the class says. */
#define GC_FIXED_CLASS(bytes) ((bytes) <= 4 ? (size_t)1 : (((size_t)(bytes) + 3) / 4 + 1) & ~(size_t)1)
#define GC_SIZE_CLASS(bytes) \
  (__builtin_constant_p(bytes) && (bytes) <= 64 ? GC_FIXED_CLASS(bytes) : (size_t)GC_size_map[bytes])

/* The shared fast path: an object of `bytes` (GC_size_map[bytes] words)
   off the free list of `kind` for its size, or null when the request is
   large or the list is empty. The link in its first word is left in place. */
GC_INLINE void *GC_fast_take(size_t bytes, int kind)
{
  if (bytes <= GC_MAXOBJBYTES) {
    size_t w = GC_SIZE_CLASS(bytes);
    void **fl = &GC_fast.freelist[kind][w];
    void *op = *fl;
    if (op) {
      *fl = *(void **)op;
      GC_fast.words_allocd += w;
      return op;
    }
  }
  return 0;
}

/* Normal kind; cleared. Null when no memory can be found. Written out
   rather than through GC_fast_take: inlined in the evaluator loop, this
   form keeps that loop's frame, one for every level of a deep recursion,
   a word smaller. */
GC_INLINE void *GC_alloc(size_t bytes)
{
  if (bytes <= GC_MAXOBJBYTES) {
    size_t w = GC_SIZE_CLASS(bytes);
    void **fl = &GC_fast.freelist[GC_NORMAL][w];
    void *op = *fl;
    if (op) {
      *fl = *(void **)op;
      *(void **)op = 0;
      GC_fast.words_allocd += w;
      return op;
    }
  }
  return GC_generic_alloc(bytes, GC_NORMAL);
}

/* Pointer-free kind; not cleared (a reused object keeps its old contents,
   its first word may hold a stale link), never scanned. */
GC_INLINE void *GC_alloc_ptrfree(size_t bytes)
{
  void *op = GC_fast_take(bytes, GC_PTRFREE);
  return op ? op : GC_generic_alloc(bytes, GC_PTRFREE);
}

/* Filled kind: scanned like the normal kind, but only the words past the
   first `bytes` (up to the object's size) are cleared; the rest holds what
   the memory held before. The caller writes each of those words before it
   allocates again or does anything else that may collect, so that the
   collector never scans a stale word as the object's contents. Null when
   no memory can be found. */
GC_INLINE void *GC_alloc_filled(size_t bytes)
{
  void *op = GC_fast_take(bytes, GC_FILLED);
  if (!op) return GC_generic_alloc(bytes, GC_FILLED);
  for (size_t i = bytes / GC_WORD_BYTES, w = GC_SIZE_CLASS(bytes); i < w; i++) ((GC_word *)op)[i] = 0;
  return op;
}

/* Uncollectable kind; cleared; scanned, never reclaimed. */
void *GC_alloc_uncollectable(size_t bytes);
/* Stubborn kind; cleared; on the changing list until GC_end_stubborn_change. */
void *GC_alloc_stubborn(size_t bytes);
/* Takes a stubborn object off the changing list; an object that is not on
   it stops the process with "Bad arg to GC_end_stubborn_change". */
void GC_end_stubborn_change(void *obj);
/* Gives an object back at once; null is ignored. */
void GC_free_object(void *obj);

/* Native objects: new allocates cleared, scanned memory; delete does
   nothing (memory comes back by collection only). */
void *GC_native_new(size_t bytes);
void GC_native_delete(void *obj);
/* Registers GC_native_cleanup_thunk as the object's skip-self finalizer.
   The object must be a collected object's start and have no finalizer. */
void GC_native_register_cleanup(void *obj);
/* Calls the object's virtual destructor in vtable slot 0 (thiscall, the
   object in ecx, a flag word 0 on the stack): the complete-object
   destructor of the Itanium ABI, which frees nothing. */
void GC_native_cleanup_thunk(void *obj, void *data);
/* Memory that a native object holds outside the heap (a bitmap of the
   window system, say), which only its cleanup gives back: it counts
   toward the next collection like allocated memory, and when that makes
   a collection due, one runs at once with the finalizers it queues. So
   objects dropped with such memory are reclaimed before it runs out.
   Call it before the memory is taken; it is a safe point. */
void GC_note_native_bytes(size_t bytes);

/* ---------------------------------------------- finalization, weak links */

/* Level 0, normal mark procedure. A null finalizer removes the registration
   (and cancels a finalization already queued). The out-parameters may be
   null; they receive the previous finalizer and data, or null. */
void GC_register_finalizer(void *obj, GC_finalization_proc fn, void *data,
                           GC_finalization_proc *ofn, void **odata);
/* Eager level 1 or 2: queued before ordinary finalizers, unordered. */
void GC_register_finalizer_at_level(void *obj, int level, GC_finalization_proc fn,
                                    void *data, GC_finalization_proc *ofn,
                                    void **odata);
/* Level 0; pointers from the object to itself do not keep it alive. */
void GC_register_finalizer_skip_self(void *obj, GC_finalization_proc fn, void *data,
                                     GC_finalization_proc *ofn, void **odata);

/* The word *link (inside a collected object) is set to 0 when obj becomes
   unreachable. The word must not be scanned itself, or it would keep obj
   alive: put it in pointer-free memory (a weak cell) or in an object that
   is unreachable too. Links at addresses outside collected objects are
   ignored (answer 1).
   With obj null the link is restoring: its target is whatever object the
   link holds at collection time. It reads 0 only while finalization
   marks, so that a finalizable object holding it does not keep its
   target for a later collection; afterwards it is put back when the
   target survives (reachable or queued for finalization) and left 0 when
   the target is reclaimed. Returns 0 when a new entry was made, else 1
   (the entry's object is replaced, its kind kept). */
int GC_general_register_disappearing_link(void **link, void *obj);
/* A late link: cleared only after finalization has decided what survives,
   so it keeps its target while a pending finalizer keeps the target alive.
   With obj null it follows the link's content like a restoring link. */
int GC_register_late_disappearing_link(void **link, void *obj);
/* Returns 1 if an entry was removed. */
int GC_unregister_disappearing_link(void **link);
/* Runs the queued finalizers; returns how many ran. */
int GC_invoke_finalizers(void);

/* ---------------------------------------------------- roots and marking */

/* Adds the permanent root range [start, end); overlapping or touching
   ranges are merged. */
void GC_add_root_range(void *start, void *end);
/* Removes [start, end) from the root ranges (splitting a range if needed). */
void GC_remove_root_range(void *start, void *end);

/* For code run from GC_push_last_roots_hook. When the hook runs, every
   object reachable from the registers, the stack, the root ranges and
   the uncollectable objects is already marked, so GC_is_object_marked
   answers "reachable so far". GC_push_all_stack marks from every word of
   [start, end) with stack strictness (interior pointers count) and pushes
   what it marks; GC_drain_mark_stack() then marks everything reachable
   from there. When GC_mark_state_invalid() answers true (the mark stack
   overflowed), stop any fixpoint loop and return: marking is recomputed
   by rescanning the heap, and the hook is called again before marking
   completes. A typical fixpoint over saved stack copies:

     static void push_saved_stacks(int all) {
       for (int changed = 1; changed;) {
         changed = 0;
         for (each copy c not yet done)
           if (GC_is_object_marked(c->owner)) {
             GC_push_all_stack(c->words, c->words + c->count);
             GC_drain_mark_stack();
             c->done = changed = 1;
             if (GC_mark_state_invalid()) return;
           }
       }
     } */
void GC_push_all_stack(void *start, void *end);
/* The same, also writing into notes[0 .. room) the start of every object
   the words point into (seldom one twice); answers how many, or -1 when
   they do not fit (everything is marked all the same). While the words
   stay as they are and are marked from in every collection, their objects
   stay, and GC_push_all_stack over the notes marks what the words would. */
long GC_push_all_stack_noting(void *start, void *end, void **notes, long room);
void GC_drain_mark_stack(void);
/* Mark bit of the object containing address; 1 for an address outside
   the collected heap (such memory is never reclaimed). */
int GC_is_object_marked(void *address);
/* The same for the first byte of an object not given back, as its
   allocation returned it: a header lookup and one bit. */
int GC_is_start_marked(void *obj);
int GC_mark_state_invalid(void);
/* Marks the object that starts at obj without scanning its words: for a
   hook that keeps memory holding nothing it needs scanned (cleared
   buffers kept for reuse). */
void GC_mark_unscanned(void *obj);
/* One step of the marking state machine; true when marking is complete. */
int GC_mark_some(void);

/* Makes pointers at this byte offset from an object's start count for
   heap-to-heap pointers. Offsets above 507 stop the process. */
void GC_register_displacement(size_t offset);

/* --------------------------------------------------- queries and control */

/* Initialises the collector (done by the first allocation anyway). */
void GC_init(void);
/* Runs pending finalizers, one full collection, then the finalizers it
   queued. Returns whether it completed (always). */
int GC_collect_now(void);
/* Start of the collected object containing address, or 0. */
void *GC_object_start(void *address);
/* Space occupied by the blocks in use, in bytes. */
size_t GC_in_use_bytes(void);
/* Total heap size in bytes (all heap sections). */
size_t GC_get_heap_size(void);
/* Number of completed collections. */
GC_word GC_get_gc_no(void);
/* Writes the heap report to the collector log. */
void GC_dump_heap(void);
/* Installs the warning procedure; returns the previous one. */
GC_warn_proc GC_set_warning_handler(GC_warn_proc fn);

/* The cold end of the native stack: the upper end of the committed stack
   region that holds the caller's frame. */
void *GC_get_stack_base(void);
GC_INLINE void *GC_stack_base(void) { return GC_get_stack_base(); }
/* The cold end scanned by every collection; found at initialisation
   unless set before. */
extern char *GC_stackbottom;

/* The collection threshold is the scanned heap divided by this. */
extern GC_word GC_free_space_divisor;

/* ------------------------------------------------------- the log "gc.log" */

void GC_printf(const char *fmt, ...);
void GC_err_printf(const char *fmt, ...);
/* Writes the message and a new line to the log and ends the process
   abnormally. */
void GC_abort(const char *msg) __attribute__((noreturn));

#ifdef __cplusplus
}

/* Registers the static x (an object, a record or an array) as a permanent
   root covering exactly its bytes, once and before its first store: the
   one way the toolkit, the editor, the bindings and the runtime register
   their statics. */
template <typename T>
inline void GC_add_root(T &x) {
  GC_add_root_range(&x, &x + 1);
}

/* Removes a root added by GC_add_root (a test fixture's held objects). */
template <typename T>
inline void GC_remove_root(T &x) {
  GC_remove_root_range(&x, &x + 1);
}
#endif

#endif /* GC_H */
