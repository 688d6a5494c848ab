/* The root of every toolkit and editor object: collected storage, the
   cleanup the collector runs, the back pointer to the Scheme wrapper and
   the 16-bit type number.

   Invariants:
   - Every object starts a block of collected memory: `new` allocates with
     GC_native_new and `delete` frees nothing. Static and stack instances
     do not occur.
   - `nyCollectable` is the first (primary) base of every toolkit class and
     its virtual destructor is the first virtual function, so vtable slot 0
     is the complete-object destructor that the collector's cleanup calls.
   - The type number is 0 after the root constructor, the class's own
     number after the class constructor, and -1 once the root destructor
     has run.
   - The cleanup registered by the constructor is removed by the
     destructor, so a destructor never runs twice through the collector. */
#ifndef TOOLKIT_DRAW_OBJECT_H
#define TOOLKIT_DRAW_OBJECT_H

#include <stddef.h>

#include "toolkit/draw/type_numbers.h"

struct Scheme_Class_Object;

/* Collected storage and the virtual destructor, nothing else. */
class nyCollectable {
 public:
  virtual ~nyCollectable() {}
  static void *operator new(size_t size);
  static void operator delete(void *p);
  /* An array element would not start its block. */
  static void *operator new[](size_t size) = delete;
};

/* Holds the wrapper pointer and registers the collector cleanup. */
class nyCleanupBase : public nyCollectable {
 public:
  explicit nyCleanupBase(bool register_cleanup = true);
  ~nyCleanupBase() override;

  /* The Scheme wrapper record of this object, or null. Set and cleared by
     the class bindings; the toolkit reads it only when it is destroyed. */
  Scheme_Class_Object *wrapper;
};

class nyObject : public nyCleanupBase {
 public:
  nyObject();
  /* Registers the collector cleanup only when the flag is true. */
  explicit nyObject(bool register_cleanup);
  ~nyObject() override;

  short type_number;
};

#endif
