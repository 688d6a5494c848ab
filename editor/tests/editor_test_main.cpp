/* The editor tests' main: the collector with registered statics only, the
   stand-in of the runtime's services, the toolkit, and an application
   whose name selects the settings section. */
#include <windows.h>

#include <gtest/gtest.h>

#include "gc.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/windows/toolkit_init.h"

int main(int argc, char **argv) {
  GC_registered_statics_only = 1;
  stand_in::install();
  nyInitializeToolkit(GetModuleHandleA(nullptr));
  stand_in::create_app_object();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
