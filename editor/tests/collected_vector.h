/* A small growable array of collected pointers for the tests, kept in
   scanned collector memory (the collector does not see into STL
   containers). The array object itself lives on the stack. */
#ifndef EDITOR_TESTS_COLLECTED_VECTOR_H
#define EDITOR_TESTS_COLLECTED_VECTOR_H

#include <initializer_list>

#include "gc.h"

template <typename T>
class CollectedVector {
 public:
  CollectedVector() = default;
  CollectedVector(std::initializer_list<T *> items) {
    for (T *t : items) push_back(t);
  }
  void push_back(T *t) { insert(count_, t); }
  void insert(int at, T *t) {
    if (count_ == capacity_) {
      int cap = capacity_ ? 2 * capacity_ : 16;
      T **a = static_cast<T **>(GC_native_new(cap * sizeof(T *)));
      for (int i = 0; i < count_; i++) a[i] = items_[i];
      items_ = a;
      capacity_ = cap;
    }
    for (int i = count_; i > at; i--) items_[i] = items_[i - 1];
    items_[at] = t;
    count_++;
  }
  void erase(int at) {
    for (int i = at + 1; i < count_; i++) items_[i - 1] = items_[i];
    items_[--count_] = nullptr;
  }
  void clear() {
    while (count_) erase(count_ - 1);
  }
  T *operator[](int i) const { return items_[i]; }
  int size() const { return count_; }
  bool empty() const { return count_ == 0; }
  T *front() const { return items_[0]; }
  T *back() const { return items_[count_ - 1]; }
  bool operator==(const CollectedVector &o) const {
    if (count_ != o.count_) return false;
    for (int i = 0; i < count_; i++)
      if (items_[i] != o.items_[i]) return false;
    return true;
  }

 private:
  T **items_ = nullptr;
  int count_ = 0, capacity_ = 0;
};

#endif
