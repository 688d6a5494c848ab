/* Helpers shared by the collector's tests. The tests look at private
   state (headers, free lists, counters) through gc_priv.h. */
#ifndef GC_TEST_UTIL_H
#define GC_TEST_UTIL_H

#include "gc_priv.h"

#include <string>

/* The collection number right after start-up (set by the test main). */
extern GC_word gc_no_after_init;

/* A remembered address that does not keep its object alive. */
struct Hidden {
  GC_word bits = 0;
  Hidden() = default;
  explicit Hidden(const void *p) : bits(~(GC_word)p) {}
  void *get() const { return (void *)~bits; }
};

/* Zeroes a stretch of the stack below the caller, so that dead
   pointers left in abandoned frames do not keep objects alive. */
void scrub_stack();

/* Collects a few times with a scrubbed stack. Inlined, so that the
   scrubbing starts right below the calling test's frame. */
static inline __attribute__((always_inline)) void collect_clean(int times = 2)
{
  for (int i = 0; i < times; i++) {
    scrub_stack();
    GC_collect_now();
  }
}

/* Problems found in the heap's own bookkeeping; empty when consistent. */
std::string heap_problems();

/* Whether the address lies in a block that is free (on a free list). */
bool in_free_block(const void *p);

/* Counts finalizer calls; data is an int* to increment. */
void count_finalizer(void *obj, void *data);

#endif
