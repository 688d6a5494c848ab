/* The registry of GDI handles the toolkit makes: whatever is left in it is
   deleted when the process exits, on every exit path. */
#ifndef RUNTIME_GDI_REGISTRY_H
#define RUNTIME_GDI_REGISTRY_H

#include <windows.h>

namespace runtime {
/* Records a handle; a null handle only makes the registry. */
void register_gdi_object(HGDIOBJ handle);
void delete_gdi_object(HGDIOBJ handle);
}  // namespace runtime
void delete_all_gdi_objects(void);
/* Number of recorded handles not yet deleted. */
int live_gdi_object_count(void);

#endif
