/* The object root: collected allocation, the collector cleanup and the
   invalidation of the Scheme wrapper on destruction. */
#include "toolkit/draw/object.h"

#include "gc.h"
#include "toolkit/runtime_services.h"

void *nyCollectable::operator new(size_t size) { return GC_native_new(size); }
void nyCollectable::operator delete(void *p) { GC_native_delete(p); }

nyCleanupBase::nyCleanupBase(bool register_cleanup) : wrapper(nullptr) {
  if (register_cleanup) GC_native_register_cleanup(this);
}

nyCleanupBase::~nyCleanupBase() {
  if (wrapper) {
    Scheme_Class_Object *w = wrapper;
    wrapper = nullptr;
    bind_native_destroyed(w);
  }
  /* Replaces the cleanup with none; harmless when none was registered. */
  GC_register_finalizer_skip_self(this, nullptr, nullptr, nullptr, nullptr);
}

nyObject::nyObject() : nyCleanupBase(true), type_number(0) {}

nyObject::nyObject(bool register_cleanup) : nyCleanupBase(register_cleanup), type_number(0) {}

nyObject::~nyObject() { type_number = -1; }
