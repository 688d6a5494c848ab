/* TolvinApp: the one application object of the runtime. Its Initialize
   runs the whole start-up and ends in the main loop, which never returns. */
#ifndef RUNTIME_TOLVIN_APP_H
#define RUNTIME_TOLVIN_APP_H

#include "toolkit/windows/application.h"

class TolvinApp : public nyApplication {
 public:
  TolvinApp();
  int Initialize() override;
  int OnExit() override { return 0; }
};

namespace runtime {
/* Makes the TolvinApp once; its pointer is a root with the runtime state. */
void create_app_object();
/* Enters the interpreter, whose start-up function runs the application. */
int gui_runtime_main(int argc, char **argv);
}  // namespace runtime

#endif
