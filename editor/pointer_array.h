/* Growable arrays of pointers in scanned collector memory, for the
   engine's records that hold collected objects (never STL containers). */
#ifndef EDITOR_POINTER_ARRAY_H
#define EDITOR_POINTER_ARRAY_H

#include "gc.h"

/* Appends item, doubling the capacity when full (first_capacity when
   empty). The old array is left to the collector. */
template <typename T>
void nyArrayAppend(T **&items, int &count, int &capacity, T *item, int first_capacity = 4) {
  if (count == capacity) {
    int cap = capacity ? 2 * capacity : first_capacity;
    T **a = static_cast<T **>(GC_native_new(cap * sizeof(T *)));
    for (int i = 0; i < count; i++) a[i] = items[i];
    items = a;
    capacity = cap;
  }
  items[count++] = item;
}

#endif
