/* The binding tests' main: the collector with registered statics only and
   the stand-in of the runtime's services, whose notice of a wrapped
   native's death is the binding layer's own; the toolkit initialised and
   an application object made, as start-up does, for the window classes. */
#include <gtest/gtest.h>

#include "bindings/wrapper.h"
#include "gc.h"
#include "toolkit/runtime_services.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/windows/toolkit_init.h"

int main(int argc, char **argv) {
  GC_registered_statics_only = 1;
  static RuntimeServices services = stand_in::services();
  services.bind_native_destroyed = bind_wrapper_native_destroyed;
  install_runtime_services(&services);
  nyInitializeToolkit(GetModuleHandleA(nullptr));
  stand_in::create_app_object();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
