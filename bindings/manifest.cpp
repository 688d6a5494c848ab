/* The manifest of the families' methods and constructor cases. */
#include "bindings/manifest.h"

#include <string.h>

#include <vector>

namespace {

// Built on first call, so rows can be added during static initialisation in any order.
std::vector<BindManifestRow> &rows() {
  static std::vector<BindManifestRow> r;
  return r;
}

}  // namespace

void bind_manifest_add(const char *class_name, const char *method, int min, int max, const char *where) {
  rows().push_back({class_name, method, min, max, where});
}

int bind_manifest_count() { return (int)rows().size(); }

// Needs an index from 0 to the count less one. The pointer lasts only until the next
// bind_manifest_add, which may move the rows.
const BindManifestRow *bind_manifest_row(int i) { return &rows()[i]; }

const BindManifestRow *bind_manifest_find(const char *class_name, const char *method) {
  for (const BindManifestRow &r : rows())
    if (!strcmp(r.class_name, class_name) && !strcmp(r.method, method)) return &r;
  return nullptr;
}
