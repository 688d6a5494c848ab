/* The runtime image's own part: the runtime's services are installed before
   the toolkit's WinMain runs (a constant table, so the order of static
   initialisation does not matter). */
#include "runtime/toolkit_services.h"

namespace {

const RuntimeServices *const replaced = install_runtime_services(&gui_runtime_services);

}  // namespace
