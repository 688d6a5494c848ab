// Command and control ids: random draws from the shared range, and the
// tables that map them back.
#include "toolkit/windows/command_ids.h"

#include <stdlib.h>

#include "gc.h"
#include "toolkit/draw/int_map.h"

namespace {

// One record, one root: the three tables.
struct Tables {
  nyIntMap *menu_ids;
  nyIntMap *control_ids;
  nyIntMap *controls;
};
Tables tables;
bool registered;

nyIntMap *Made(nyIntMap **slot)
{
  if (!registered) {
    GC_add_root(tables);
    registered = true;
  }
  if (!*slot) *slot = new nyIntMap;
  return *slot;
}

bool InUse(int id)
{
  return nyMenuIdTable()->Get(id) || nyControlIdTable()->Get(id);
}

// Random draws before the range is searched in order.
const int kDraws = 64;

}  // namespace

nyIntMap *nyMenuIdTable() { return Made(&tables.menu_ids); }
nyIntMap *nyControlIdTable() { return Made(&tables.control_ids); }
nyIntMap *nyControlTable() { return Made(&tables.controls); }

int nyNewCommandId(nyIntMap *table, void *owner)
{
  const int span = kLastCommandId - kFirstCommandId + 1;
  int id = 0;
  for (int i = 0; i < kDraws && !id; i++) {
    int candidate = kFirstCommandId + rand() % span;
    if (!InUse(candidate)) id = candidate;
  }
  for (int candidate = kFirstCommandId; !id && candidate <= kLastCommandId; candidate++)
    if (!InUse(candidate)) id = candidate;
  if (id) table->Put(id, owner);
  return id;
}

void nyReleaseCommandId(nyIntMap *table, int id)
{
  if (id) table->Delete(id);
}
