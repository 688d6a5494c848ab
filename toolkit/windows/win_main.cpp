/* The Win32 entry point and the start-up sequence it runs. Kept out of the
   toolkit library: only programs that start in the toolkit link it. */
#include "toolkit/windows/win_main.h"

#include <windows.h>

#include <stdlib.h>

#include "gc.h"
#include "io/system.h"
#include "toolkit/draw/settings.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/split_command_line.h"
#include "toolkit/windows/toolkit_init.h"

int nyToolkitMain(HINSTANCE instance, const char *command_line, int show_command) {
  GC_registered_statics_only = 1;
  nyInstance = instance;
  nyInitializeToolkit(instance);
  create_app_object();

  int capacity = kInitialArguments;
  char **argv = (char **)GC_alloc(sizeof(char *) * capacity);
  char *text = nyCopyString(command_line);

  char *exe = scheme_module_file_name();
  if (!exe) exe = nyCopyString("");
  argv[0] = exe;

  char *class_name = nyCopyString(nyFileNameFromPath(exe));
  nyStripExtension(class_name);
  if (nyTheApp) nyTheApp->SetClassName(class_name);

  nySetResourceFile(nySettingsFilePath(getenv("HOMEDRIVE"), getenv("HOMEPATH"), exe));

  int argc = nySplitCommandLine(1, &argv, &capacity, text);
  /* The words lie in the text block; the first word is written at its
     start, so argv[1] keeps the whole block alive. */
  if (nyTheApp) {
    nyTheApp->instance = instance;
    nyTheApp->show_command = show_command;
  }
  return gui_runtime_main(argc, argv);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int show_command) {
  return nyToolkitMain(instance, command_line, show_command);
}
