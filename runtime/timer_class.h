/* timer%: the runtime's timers as a binding class. */
#ifndef RUNTIME_TIMER_CLASS_H
#define RUNTIME_TIMER_CLASS_H

#include "bindings/install_table.h"

void bind_timer_setup(InstallTable *table);

#endif
