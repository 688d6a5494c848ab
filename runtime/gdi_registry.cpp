/* The GDI registry: a value-keyed interpreter table mapping each handle to
   itself, or to null once deleted. */
#include "runtime/gdi_registry.h"
#include "runtime/runtime_state.h"

#include <stdlib.h>

#include "scheme.h"

namespace {

// The exit procedure that was installed before the registry's hook, or null if there was none.
void (*saved_exit)(int status);

void gdi_exit_hook(int status) {
  // Handles are deleted first, since the saved procedure may not return. If it does, or there is
  // none, exit ends the process.
  delete_all_gdi_objects();
  if (saved_exit) saved_exit(status);
  exit(status);
}

}  // namespace

void runtime::register_gdi_object(HGDIOBJ handle) {
  Scheme_Hash_Table *&registry = runtime_state().gdi_registry;
  // The hook is installed once, together with the table. Installing it again would save the hook
  // as its own predecessor and make it call itself without end.
  if (!registry) {
    registry = scheme_make_hash_table(7, SCHEME_hash_ptr, 0, 0);
    saved_exit = scheme_exit;
    scheme_exit = gdi_exit_hook;
  }
  if (handle) scheme_add_to_table(registry, (const char *)handle, (void *)handle, 0);
}

void runtime::delete_gdi_object(HGDIOBJ handle) {
  Scheme_Hash_Table *registry = runtime_state().gdi_registry;
  if (registry && handle) {
    Scheme_Bucket *b = scheme_hash_find_bucket(registry, (const char *)handle, 0);
    // The bucket stays with a null value, so delete_all_gdi_objects does not delete the handle
    // again. An unrecorded handle still reaches DeleteObject.
    if (b) b->val = nullptr;
  }
  DeleteObject(handle);
}

void delete_all_gdi_objects(void) {
  Scheme_Hash_Table *registry = runtime_state().gdi_registry;
  if (!registry) return;
  for (int i = 0; i < registry->size; i++) {
    Scheme_Bucket *b = registry->buckets[i];
    if (b && b->val) {
      DeleteObject((HGDIOBJ)b->val);
      b->val = nullptr;
    }
  }
}

int live_gdi_object_count(void) {
  int n = 0;
  if (Scheme_Hash_Table *registry = runtime_state().gdi_registry)
    for (int i = 0; i < registry->size; i++)
      if (registry->buckets[i] && registry->buckets[i]->val) n++;
  // With three handles recorded and one deleted, the answer is 2.
  return n;
}
