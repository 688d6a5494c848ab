/* The runtime's table of the services the toolkit and the editor call
   (toolkit/runtime_services.h). A program of the runtime installs it before
   the toolkit starts. */
#ifndef RUNTIME_TOOLKIT_SERVICES_H
#define RUNTIME_TOOLKIT_SERVICES_H

#include "toolkit/runtime_services.h"

extern const RuntimeServices &gui_runtime_services;

#endif
