/* finalize.cpp - finalizers by eager level and ordered ordinary
   finalization, the three kinds of weak link, and the queue of
   finalizers to run at the next safe point.

   Table entries hold the complement of object and link addresses, so the
   tables never keep what they describe alive. Queued entries hold the real
   address: the queue keeps an object alive until its finalizer has run. */
#include "gc_priv.h"

// The kind decides when GC_finalize clears a link: normal links before any finalizer keeps its
// object, late ones after all finalizers have been queued. A restoring link is cleared early like
// a normal one, then step 5 may put its content back.
#define DL_NORMAL 0
#define DL_RESTORING 1
#define DL_LATE 2

// Complementing twice gives the address back, null included: HIDE(0) is all ones and REVEAL turns
// it into 0 again, which link_target tests for.
#define HIDE(p) (~(word)(p))
#define REVEAL(w) ((ptr_t)~(word)(w))

typedef void (*finalization_mark_proc)(ptr_t p);

// One registered weak slot, chained in the bucket picked by the slot's address, not by the object
// it follows.
struct disappearing_link {
  word dl_hidden_link;
  struct disappearing_link *dl_next;
  // A hidden null means that no object was named; the slot's current content is followed instead.
  word dl_hidden_obj;
  word dl_kind;                 /* kind in the low half; saved content while cleared */
  // Links the entries cleared in step 1 until step 5 undoes them. They stay in their hash chains
  // meanwhile, so dl_next cannot serve for this.
  struct disappearing_link *dl_restore_next;
};

// An entry is in a bucket or in the finalize_now queue, never both, so fo_next serves for either.
struct finalizable_object {
  word fo_hidden_base;          /* real address once queued */
  struct finalizable_object *fo_next;
  GC_finalization_proc fo_fn;
  ptr_t fo_client_data;
  word fo_object_size;          /* bytes */
  // Marks what the object refers to without marking the object for its own sake; this is what
  // gives ordinary finalizers their order.
  finalization_mark_proc fo_mark_proc;
  // 0 means ordinary, ordered finalization; 1 and 2 name the level pass that queues the object.
  signed_word fo_eager_level;
};

/* Registered as one root range at initialisation. */
static struct {
  struct disappearing_link **dl_head;
  struct finalizable_object **fo_head;
  struct finalizable_object *finalize_now;
  // Base 2 logarithm of the bucket count; -1 means no table yet, so the first growth gives 2^0 = 1
  // bucket.
  signed_word log_dl_table_size;
  signed_word log_fo_table_size;
  word dl_entries;
  word fo_entries;
  // Registrations dropped because no entry could be allocated.
  word fail_count;
} fin = {0, 0, 0, -1, -1, 0, 0, 0};

// Set while finalizers run: one that allocates can come back to GC_invoke_finalizers through
// GC_generic_alloc, and that nested call must do nothing.
static int finalizers_running = 0;

// init_inner calls this only when GC_registered_statics_only is set, and before the first
// collection. Marking then reaches the tables, their entries and the queue through this range.
void GC_register_finalization_roots(void)
{
  GC_add_root_range(&fin, (char *)&fin + sizeof(fin));
}

// Needs log_size >= 0, so a table must exist. The low three address bits are dropped: with
// log_size 3, address 0x1238 gives (0x48 ^ 0x247) & 7 = 7, and the neighbouring word 0x123c lands
// in the same bucket.
static inline word hash2(word addr, signed_word log_size)
{
  return ((addr >> (log_size + 3)) ^ (addr >> 3)) & (((word)1 << log_size) - 1);
}

/* ----------------------------------------------------------- tables */

/* Doubles a hash table of entries chained through Next and keyed by the
   hidden address in Key, rehashing every entry. */
template <typename Entry, Entry *Entry::*Next, word Entry::*Key>
static void grow_table(Entry ***head, signed_word *log_size)
{
  signed_word log_new = *log_size + 1;
  word new_size = (word)1 << log_new;
  // The new buckets are used without being cleared here, so this relies on the allocation being
  // zeroed.
  Entry **new_table = (Entry **)GC_alloc(new_size * sizeof(Entry *));
  if (new_table == 0) {
    // Without a first table nothing can be registered. A failed later growth is harmless: the old
    // table stays in use with longer chains.
    if (*head == 0) GC_abort("Insufficient space for initial table allocation");
    return;
  }
  /* The allocation may have collected: rehash what is there now. */
  signed_word log_old = *log_size;
  // A finalizer run by the allocation may have registered enough to grow this table itself. The
  // new array is then too small or no better, and is left to the collector.
  if (log_old >= log_new) return;
  if (*head != 0) {
    word old_size = (word)1 << log_old;
    for (word i = 0; i < old_size; i++) {
      Entry *p = (*head)[i];
      while (p != 0) {
        // The successor is read first, since the next lines relink the entry into its new chain.
        Entry *next = p->*Next;
        word j = hash2((word)REVEAL(p->*Key), log_new);
        p->*Next = new_table[j];
        new_table[j] = p;
        p = next;
      }
    }
  }
  *head = new_table;
  *log_size = log_new;
}

static void grow_dl_table(void)
{
  grow_table<disappearing_link, &disappearing_link::dl_next, &disappearing_link::dl_hidden_link>(
      &fin.dl_head, &fin.log_dl_table_size);
}

static void grow_fo_table(void)
{
  grow_table<finalizable_object, &finalizable_object::fo_next, &finalizable_object::fo_hidden_base>(
      &fin.fo_head, &fin.log_fo_table_size);
}

/* -------------------------------------------------------- weak links */

static int register_link(void **link, void *obj, int late)
{
  if (!GC_is_initialized) GC_init();
  if (GC_object_start(link) == 0) return 1; /* weak links live in heap objects */
  if (((word)link & 3) != 0) GC_abort("Bad arg to GC_general_register_disappearing_link");
  // Must come before the index is computed, which depends on the table size. With one bucket,
  // growth happens at the third registration, when dl_entries is 2 > 1.
  if (fin.log_dl_table_size == -1 || fin.dl_entries > ((word)1 << fin.log_dl_table_size))
    grow_dl_table();
  struct disappearing_link *new_dl = 0;
  for (;;) {
    // Computed anew on each round, because the allocation below may have led to a larger table.
    word index = hash2((word)link, fin.log_dl_table_size);
    for (struct disappearing_link *p = fin.dl_head[index]; p != 0; p = p->dl_next) {
      if (p->dl_hidden_link == HIDE(link)) {
        p->dl_hidden_obj = HIDE(obj);
        // The spare entry from the first round is not needed: the slot was registered while it was
        // being allocated.
        if (new_dl != 0) GC_free_object(new_dl);
        return 1;
      }
    }
    if (new_dl == 0) {
      /* Allocating may run finalizers or collect: look again after it. */
      new_dl = (struct disappearing_link *)GC_alloc(sizeof(struct disappearing_link));
      if (new_dl == 0) {
        fin.fail_count++;
        return 1;
      }
      continue;
    }
    new_dl->dl_hidden_link = HIDE(link);
    new_dl->dl_hidden_obj = HIDE(obj);
    new_dl->dl_kind = late ? DL_LATE : (obj == 0 ? DL_RESTORING : DL_NORMAL);
    new_dl->dl_restore_next = 0;
    new_dl->dl_next = fin.dl_head[index];
    fin.dl_head[index] = new_dl;
    fin.dl_entries++;
    return 0;
  }
}

int GC_general_register_disappearing_link(void **link, void *obj)
{
  return register_link(link, obj, 0);
}

int GC_register_late_disappearing_link(void **link, void *obj)
{
  return register_link(link, obj, 1);
}

int GC_unregister_disappearing_link(void **link)
{
  // A misaligned slot makes registration abort, so it cannot be in the table.
  if (((word)link & 3) != 0) return 0;
  if (fin.dl_head == 0) return 0;
  word index = hash2((word)link, fin.log_dl_table_size);
  struct disappearing_link *prev = 0;
  for (struct disappearing_link *p = fin.dl_head[index]; p != 0; prev = p, p = p->dl_next) {
    if (p->dl_hidden_link == HIDE(link)) {
      if (prev == 0) fin.dl_head[index] = p->dl_next;
      else prev->dl_next = p->dl_next;
      fin.dl_entries--;
      // Freed only once unlinked, because GC_free_object overwrites the entry's first word with a
      // free list link and may zero the rest.
      GC_free_object(p);
      return 1;
    }
  }
  return 0;
}

/* ------------------------------------------------------ registration */

static void normal_mark_proc(ptr_t p) { GC_push_object(p); }

/* Marks what the object refers to, ignoring pointers into itself. */
static void skip_self_mark_proc(ptr_t p)
{
  hdr *hhdr = HDR(p);
  word descr = hhdr->hb_descr;
  word *q = (word *)p;
  // The descriptor is taken as a length in bytes; for a pointer-free object it is 0 and the loop
  // does not run.
  word *lim = (word *)(p + descr);
  ptr_t self_end = p + WORDS_TO_BYTES(hhdr->hb_sz);
  for (; q < lim; q++) {
    word w = *q;
    if (w < GC_least_plausible_heap_addr || w >= GC_greatest_plausible_heap_addr) continue;
    // Interior pointers count as self references too: for 16 bytes at p, values from p to p + 15
    // are skipped and p + 16 is followed.
    if (w >= (word)p && w < (word)self_end) continue;
    GC_mark_and_push_heap(w);
  }
}

// Sets, replaces or, with a null fn, removes the finalizer of obj, and hands the previous one back
// through ofn and ocd.
static void register_finalizer_inner(void *obj, GC_finalization_proc fn, void *cd,
                                     GC_finalization_proc *ofn, void **ocd,
                                     finalization_mark_proc mp, signed_word level)
{
  // Cleared first, so that the early returns below report no previous finalizer.
  if (ofn) *ofn = 0;
  if (ocd) *ocd = 0;
  if (!GC_is_initialized) GC_init();
  /* Only collected objects can be finalized. */
  if (obj == 0 || GC_object_start(obj) != obj) return;
  if (fin.log_fo_table_size == -1 || fin.fo_entries > ((word)1 << fin.log_fo_table_size))
    grow_fo_table();
  struct finalizable_object *new_fo = 0;
  for (;;) {
    word index = hash2((word)obj, fin.log_fo_table_size);
    struct finalizable_object *prev = 0;
    struct finalizable_object *curr = fin.fo_head[index];
    // Matches hidden addresses, so only entries still waiting in the table are found, not queued
    // ones.
    while (curr != 0 && curr->fo_hidden_base != HIDE(obj)) {
      prev = curr;
      curr = curr->fo_next;
    }
    if (curr != 0) {
      if (ofn) *ofn = curr->fo_fn;
      if (ocd) *ocd = curr->fo_client_data;
      if (new_fo != 0) GC_free_object(new_fo);
      if (fn == 0) {
        if (prev == 0) fin.fo_head[index] = curr->fo_next;
        else prev->fo_next = curr->fo_next;
        fin.fo_entries--;
        GC_free_object(curr);
      } else {
        curr->fo_fn = fn;
        curr->fo_client_data = (ptr_t)cd;
        curr->fo_mark_proc = mp;
        curr->fo_eager_level = level;
      }
      return;
    }
    if (ofn) *ofn = 0;
    if (ocd) *ocd = 0;
    if (fn == 0) {
      if (new_fo != 0) GC_free_object(new_fo);
      /* A finalization already queued is cancelled. */
      struct finalizable_object *qprev = 0;
      for (struct finalizable_object *q = fin.finalize_now; q != 0; qprev = q, q = q->fo_next) {
        // Queued entries hold the real address, hence the comparison without HIDE.
        if ((ptr_t)q->fo_hidden_base == (ptr_t)obj) {
          if (qprev == 0) fin.finalize_now = q->fo_next;
          else qprev->fo_next = q->fo_next;
          GC_free_object(q);
          break;
        }
      }
      return;
    }
    if (new_fo == 0) {
      /* Allocating may run finalizers or collect: look again after it. */
      new_fo = (struct finalizable_object *)GC_alloc(sizeof(struct finalizable_object));
      if (new_fo == 0) {
        fin.fail_count++;
        return;
      }
      continue;
    }
    new_fo->fo_hidden_base = HIDE(obj);
    new_fo->fo_fn = fn;
    new_fo->fo_client_data = (ptr_t)cd;
    // The size of the whole heap object, not of the request; enqueue adds it to
    // GC_words_finalized.
    new_fo->fo_object_size = WORDS_TO_BYTES(HDR(obj)->hb_sz);
    new_fo->fo_mark_proc = mp;
    new_fo->fo_eager_level = level;
    new_fo->fo_next = fin.fo_head[index];
    fin.fo_head[index] = new_fo;
    fin.fo_entries++;
    return;
  }
}

void GC_register_finalizer(void *obj, GC_finalization_proc fn, void *cd,
                           GC_finalization_proc *ofn, void **ocd)
{
  register_finalizer_inner(obj, fn, cd, ofn, ocd, normal_mark_proc, 0);
}

void GC_register_finalizer_at_level(void *obj, int level, GC_finalization_proc fn, void *cd,
                                    GC_finalization_proc *ofn, void **ocd)
{
  register_finalizer_inner(obj, fn, cd, ofn, ocd, normal_mark_proc, level);
}

void GC_register_finalizer_skip_self(void *obj, GC_finalization_proc fn, void *cd,
                                     GC_finalization_proc *ofn, void **ocd)
{
  register_finalizer_inner(obj, fn, cd, ofn, ocd, skip_self_mark_proc, 0);
}

/* -------------------------------------------------------- the pass */

/* Whether the object at p survives this collection. Memory outside the
   collected heap always does. */
static int is_live(ptr_t p)
{
  if (GC_find_header(p) == 0) return 1;
  ptr_t base = (ptr_t)GC_object_start(p);
  // Inside a heap block but in no object: nothing there can be kept.
  if (base == 0) return 0;
  return GC_is_marked(base);
}

/* The object a weak link follows, or 0. */
static ptr_t link_target(struct disappearing_link *dl, word kind)
{
  ptr_t obj = REVEAL(dl->dl_hidden_obj);
  if (obj != 0 && kind != DL_RESTORING) return obj;
  // The slot may lie in an unreachable object. It is still readable, because GC_try_to_collect
  // starts reclaiming only after GC_finalize.
  word content = *(word *)REVEAL(dl->dl_hidden_link);
  // Gives 0 when the content points to no heap object; the callers then leave the link alone.
  return (ptr_t)GC_object_start((void *)content);
}

// Marking must be complete before mark bits are read again, so a phase left pending by the drain
// is run to its end.
static void finish_marking(void)
{
  GC_drain_mark_stack();
  if (GC_mark_state != MS_NONE)
    while (!GC_mark_some()) {
    }
}

static void remove_dl(struct disappearing_link **prevp, struct disappearing_link *dl)
{
  *prevp = dl->dl_next;
  // The entry was marked through the table. Without its bit, the reclaim that follows this pass
  // can take it back.
  GC_clear_mark_bit((ptr_t)dl);
  fin.dl_entries--;
}

/* Moves the entry to the head of the finalize-now queue. */
static void enqueue(struct finalizable_object **prevp, struct finalizable_object *fo)
{
  // Read before the field is overwritten with the real address below.
  ptr_t real = REVEAL(fo->fo_hidden_base);
  // Keeps the object itself for its finalizer; what it refers to is marked by the callers' passes.
  GC_set_mark_bit(real);
  *prevp = fo->fo_next;
  fin.fo_entries--;
  fo->fo_hidden_base = (word)real;
  fo->fo_next = fin.finalize_now;
  fin.finalize_now = fo;
  // Counted as allocation by adjusted_allocation, so the next collection comes sooner. For 16
  // bytes: 19 bytes make 4 whole words, rounding to even leaves 4, and 8 more give 12.
  GC_words_finalized += ((BYTES_TO_WORDS(fo->fo_object_size + 3) + 1) & ~(word)1) + 8;
}

/* Whether the last level pass queued anything. */
static int level_marked = 0;

int GC_eager_level_marked(void) { return level_marked; }

// Queues first and marks afterwards, so two unreachable objects of one level are both queued even
// if one refers to the other.
static void level_pass(signed_word level)
{
  level_marked = 0;
  if (fin.fo_head == 0) return;
  // New entries go in front of this one, so the walk from the head down to it visits just those
  // queued by this pass.
  struct finalizable_object *old_head = fin.finalize_now;
  word size = (word)1 << fin.log_fo_table_size;
  for (word i = 0; i < size; i++) {
    struct finalizable_object **prevp = &fin.fo_head[i];
    struct finalizable_object *fo = *prevp;
    while (fo != 0) {
      struct finalizable_object *next = fo->fo_next;
      if (fo->fo_eager_level == level && !GC_is_marked(REVEAL(fo->fo_hidden_base))) {
        // prevp stays put: the slot it points to already holds the next entry.
        enqueue(prevp, fo);
      } else {
        prevp = &fo->fo_next;
      }
      fo = next;
    }
  }
  /* Everything the queued objects refer to survives. */
  level_marked = fin.finalize_now != old_head;
  for (struct finalizable_object *fo = fin.finalize_now; fo != old_head; fo = fo->fo_next) {
    fo->fo_mark_proc((ptr_t)fo->fo_hidden_base);
    finish_marking();
  }
}

// Runs after marking and before reclaiming, and allocates nothing itself. The order of the steps
// matters, since each one reads mark bits that the earlier ones may have set.
void GC_finalize(void)
{
  struct disappearing_link *restore_chain = 0;

  /* 1. Normal and restoring links to unreachable objects. */
  if (fin.dl_head != 0) {
    word size = (word)1 << fin.log_dl_table_size;
    for (word i = 0; i < size; i++) {
      struct disappearing_link **prevp = &fin.dl_head[i];
      struct disappearing_link *dl = *prevp;
      while (dl != 0) {
        struct disappearing_link *next = dl->dl_next;
        word kind = dl->dl_kind & 0xffff;
        if (kind != DL_LATE) {
          ptr_t target = link_target(dl, kind);
          if (target != 0 && !is_live(target)) {
            word *link = (word *)REVEAL(dl->dl_hidden_link);
            word saved = *link;
            *link = 0;
            // While the slot is zero, marking from finalizable objects cannot reach the target
            // through it. The content is parked in dl_kind, so the kind is unreadable until step 5
            // resets it.
            if (kind == DL_RESTORING && saved != 0) {
              dl->dl_kind = saved;
              dl->dl_restore_next = restore_chain;
              restore_chain = dl;
              prevp = &dl->dl_next;
            } else {
              remove_dl(prevp, dl);
            }
            dl = next;
            continue;
          }
        }
        prevp = &dl->dl_next;
        dl = next;
      }
    }
  }

  // Starts the count for this collection; enqueue adds to it from here on.
  GC_words_finalized = 0;

  /* 3. Eager levels, unordered within a level. */
  level_pass(1);
  if (GC_eager_level_hook) GC_eager_level_hook();
  level_pass(2);
  if (GC_eager_level_hook) GC_eager_level_hook();

  /* 4. Ordinary finalizers, ordered: what an unreachable finalizable
     object refers to is finalized in a later collection. */
  if (fin.fo_head != 0) {
    word size = (word)1 << fin.log_fo_table_size;
    for (word i = 0; i < size; i++) {
      for (struct finalizable_object *fo = fin.fo_head[i]; fo != 0; fo = fo->fo_next) {
        ptr_t real = REVEAL(fo->fo_hidden_base);
        // A marked object is reachable or was reached from another finalizable object, and marking
        // has already followed its references.
        if (fo->fo_eager_level != 0 || GC_is_marked(real)) continue;
        // If A refers to B and both are unreachable, this marks B from A. The loop below then
        // queues A alone, and B waits for a later collection.
        fo->fo_mark_proc(real);
        GC_drain_mark_stack();
        if (GC_mark_state != MS_NONE) {
          // The bit also makes the loop below pass this object over, so its finalizer waits for a
          // later collection.
          GC_set_mark_bit(real);
          while (!GC_mark_some()) {
          }
        }
      }
    }
    // A separate loop, because whether an object is unmarked is settled only after all the others
    // have been traced.
    for (word i = 0; i < size; i++) {
      struct finalizable_object **prevp = &fin.fo_head[i];
      struct finalizable_object *fo = *prevp;
      while (fo != 0) {
        struct finalizable_object *next = fo->fo_next;
        if (!GC_is_marked(REVEAL(fo->fo_hidden_base))) enqueue(prevp, fo);
        else prevp = &fo->fo_next;
        fo = next;
      }
    }
  }

  /* 5. Restoring links get their content back; one whose target is still
     unreachable now stays cleared, so it never dangles. */
  while (restore_chain != 0) {
    struct disappearing_link *dl = restore_chain;
    restore_chain = dl->dl_restore_next;
    word saved = dl->dl_kind;
    ptr_t target = (ptr_t)GC_object_start((void *)saved);
    // Content that points to no heap object is put back as well, since it cannot dangle.
    if (target == 0 || is_live(target)) *(word *)REVEAL(dl->dl_hidden_link) = saved;
    // Steps 6 and 7 and the next collection read the kind again; saved content whose low half
    // happened to be 2 would pass for a late link.
    dl->dl_kind = DL_RESTORING;
    dl->dl_restore_next = 0;
  }

  if (fin.dl_head != 0) {
    word size = (word)1 << fin.log_dl_table_size;
    /* 6. Links inside objects that die go with them. */
    for (word i = 0; i < size; i++) {
      struct disappearing_link **prevp = &fin.dl_head[i];
      struct disappearing_link *dl = *prevp;
      while (dl != 0) {
        struct disappearing_link *next = dl->dl_next;
        // Done before step 7, which would otherwise read and write slots in dying objects.
        if (!is_live(REVEAL(dl->dl_hidden_link))) remove_dl(prevp, dl);
        else prevp = &dl->dl_next;
        dl = next;
      }
    }
    /* 7. Late links, now that finalization has decided what survives. */
    for (word i = 0; i < size; i++) {
      struct disappearing_link **prevp = &fin.dl_head[i];
      struct disappearing_link *dl = *prevp;
      while (dl != 0) {
        struct disappearing_link *next = dl->dl_next;
        if ((dl->dl_kind & 0xffff) == DL_LATE) {
          ptr_t target = link_target(dl, DL_LATE);
          // Objects kept for their finalizers are marked by now, so a late link to one holds until
          // a collection finds it dead for good.
          if (target != 0 && !is_live(target)) {
            *(word *)REVEAL(dl->dl_hidden_link) = 0;
            remove_dl(prevp, dl);
            dl = next;
            continue;
          }
        }
        prevp = &dl->dl_next;
        dl = next;
      }
    }
  }

  // Still inside the collection: reclaiming has not started, and the queued finalizers have not
  // run.
  if (GC_finalization_end_hook) GC_finalization_end_hook();
}

// Runs queued finalizers and returns how many; a nested call returns 0.
int GC_invoke_finalizers(void)
{
  if (finalizers_running) return 0;
  finalizers_running = 1;
  int count = 0;
  while (fin.finalize_now != 0) {
    struct finalizable_object *fo = fin.finalize_now;
    // Unlinked before the call, since the finalizer may collect and push new entries at the head.
    // The loop reads the head afresh each time and runs those too.
    fin.finalize_now = fo->fo_next;
    fo->fo_next = 0;
    fo->fo_fn((void *)fo->fo_hidden_base, fo->fo_client_data);
    // The entry is not freed but left to the collector; a stale reference to it must not keep the
    // client data alive.
    fo->fo_client_data = 0;
    count++;
  }
  finalizers_running = 0;
  return count;
}
