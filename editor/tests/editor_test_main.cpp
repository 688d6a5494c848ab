/* The editor tests' main: the collector with registered statics only, the
   toolkit, and an application whose name selects the settings section. */
#include <windows.h>

#include <gtest/gtest.h>

#include "gc.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/startup.h"

namespace {
class EditorTestApplication : public nyApplication {
 public:
  EditorTestApplication() { SetAppName("tolvin"); }
};
}  // namespace

int main(int argc, char **argv)
{
  GC_registered_statics_only = 1;
  nyInitializeToolkit(GetModuleHandleA(nullptr));
  new EditorTestApplication;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
