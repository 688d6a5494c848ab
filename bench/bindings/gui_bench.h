/* The start of a benchmark over the whole runtime: the runtime's
   services, the toolkit, the application and the GUI environment, which
   stays a registered root. */
#ifndef BENCH_BINDINGS_GUI_BENCH_H
#define BENCH_BINDINGS_GUI_BENCH_H

#include <windows.h>

#include <stdio.h>
#include <algorithm>
#include <string.h>

#include "bindings/install_table.h"
#include "runtime/gui_bootstrap.h"

#include "runtime/eventspace.h"
#include "runtime/startup.h"
#include "runtime/toolkit_services.h"
#include "scheme.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/toolkit_init.h"

inline Scheme_Env *start_gui_bench() {
  static Scheme_Env *env;
  GC_registered_statics_only = 1;
  install_runtime_services(&gui_runtime_services);
  init_eventspace_module();
  nyInitializeToolkit(GetModuleHandleA(nullptr));
  if (!nyTheApp) new nyApplication;
  GC_add_root(env);
  env = make_gui_environment();
  return env;
}

/* The median of n figures (n odd); sorts them. */
inline double median(double *figures, int n) {
  std::sort(figures, figures + n);
  return figures[n / 2];
}

/* The primitive class of that name, which the class library replaces,
   bound as "primitive-<name>". */
inline void bind_primitive_class(Scheme_Env *env, const char *name) {
  InstallTable *table = gui_install_table();
  for (int i = 0; i < table->count; i++)
    if (!strcmp(table->names[i], name)) {
      char bound[64];
      snprintf(bound, sizeof bound, "primitive-%s", name);
      scheme_add_global(bound, table->values[i], env);
    }
}

#endif
