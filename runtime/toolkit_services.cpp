/* The services the toolkit calls in the runtime that are not part of an
   eventspace or the main loop: window hooks, the working directory, the
   print setup, image types, error reports and the wrappers' destruction
   notice. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "scheme.h"

#include "runtime/startup.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/message_box.h"

namespace {

/* The default print setup until the current-ps-setup parameter holds one
   (a registered root). */
nyPsSetup *default_ps_setup;

}  // namespace

void bind_native_destroyed(Scheme_Class_Object *wrapper) {
  wrapper->primflag = -1;
  wrapper->primdata = nullptr;
}

void on_top_level_window_created(nyWindowBase *) {}
void on_top_level_window_destroyed(Eventspace *, nyWindowBase *) {}

void sync_current_directory() {
  Scheme_Object *dir = scheme_get_param(scheme_current_config(), MZCONFIG_CURRENT_DIRECTORY);
  if (dir && SCHEME_STRINGP(dir)) scheme_setcwd(SCHEME_STR_VAL(dir), 0);
}

nyPsSetup *get_current_ps_setup() { return default_ps_setup; }

void set_current_ps_setup(nyPsSetup *setup) {
  static bool rooted;
  if (!rooted) {
    REGISTER_SO(default_ps_setup);
    rooted = true;
  }
  default_ps_setup = setup;
}

int ask_ps_setup_from_user(nyWindowBase *) {
  /* the Scheme dialog comes with the class library; without it nothing changes */
  return 0;
}

int guess_image_type(const char *path) {
  FILE *f = path ? fopen(path, "rb") : nullptr;
  if (!f) return 128;
  unsigned char b[9] = {};
  size_t n = fread(b, 1, sizeof b, f);
  fclose(f);
  auto starts = [&](const char *text, size_t len) { return n >= len && !memcmp(b, text, len); };
  if (starts("#define", 7)) return 128;
  if (starts("/* XPM */", 9)) return 512;
  if (starts("BM", 2)) return 2;
  if (starts("GIF8", 4)) return 4096;
  if (n >= 4 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF && b[3] == 0xE0) return 16384;
  return 128;
}

void report_error_message(const char *text) {
  if (scheme_console_printf)
    scheme_console_print("%s\n", text);
  else
    nyMessageBox(text, "Error", nyMESSAGE_BOX_OK | nyMESSAGE_BOX_CENTRE, nullptr, -1, -1);
}
