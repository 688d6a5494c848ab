/* The process's identity and environment: version, banner, the
   executable's name, getenv, putenv, system-type and
   system-library-subpath. */
#include <windows.h>
#include <stdlib.h>
#include <string.h>

#include "scheme_value.h"
#include "io/system.h"
#include "io/module_name.h"
#include "core/error.h"
#include "core/memory.h"
#include "core/primitive_table.h"
#include "core/type.h"
#include "data/hash.h"
#include "data/string.h"
#include "data/symbol.h"

namespace {

// This and the four pointers below are registered as collector roots and, except for the banner,
// filled in once by scheme_init_system. The primitives hand out these same objects on each call,
// so a program that changes the path string changes what later callers see.
Scheme_Object *platform_path;  /* "win32\i386", one mutable object */
Scheme_Object *version_string; /* immutable "103" */
Scheme_Object *banner_string;  /* immutable, made on first use */
Scheme_Object *windows_symbol;
Scheme_Hash_Table *putenv_table; /* keeps texts handed to the environment */
const char *installed_banner;

}  // namespace

extern "C" {

const char *scheme_version(void) { return LUMEX_VERSION; }

// Keeps the pointer, not a copy, so the text must outlive its use here. A null brings the default
// banner back. Once banner_prim has built its string, a new banner shows only through
// scheme_banner.
void scheme_set_banner(const char *s) { installed_banner = s; }

const char *scheme_banner(void) {
  if (installed_banner) return installed_banner;
  return "Welcome to Lumex version " LUMEX_VERSION ", a Scheme system for Win32.\n";
}

const char *scheme_system_library_subpath(void) { return "win32\\i386"; }

}  // extern "C"

namespace {

/* The longest path the system knows, in characters. */
const DWORD LONGEST_PATH = 32768;

/* The system cuts a name that does not fit (and answers the buffer's
   size): the buffer grows until the whole name and its NUL fit. */
template <class Char>
Char *read_module_name(DWORD(WINAPI *get)(HMODULE, Char *, DWORD)) {
  // Testing half the size lets the loop reach the first buffer above the limit: 260, 520 and so on
  // up to 33280, whose half, 16640, still passes. The next, 66560, has half 33280 and ends the
  // loop.
  for (DWORD room = MAX_PATH; room / 2 < LONGEST_PATH; room *= 2) {
    Char *name = (Char *)GC_alloc_ptrfree(room * sizeof(Char));
    DWORD n = get(nullptr, name, room);
    if (n == 0) return nullptr;
    // A count equal to room means the name was cut, so only a smaller one is accepted; that also
    // keeps name[n] inside the buffer.
    if (n < room) {
      name[n] = 0;
      return name;
    }
  }
  return nullptr;
}

}  // namespace

extern "C" {

char *scheme_read_module_name(DWORD(WINAPI *get)(HMODULE, LPSTR, DWORD)) { return read_module_name<char>(get); }
char *scheme_module_file_name(void) { return read_module_name<char>(GetModuleFileNameA); }
wchar_t *scheme_module_file_name_w(void) { return read_module_name<wchar_t>(GetModuleFileNameW); }

}  // extern "C"

namespace {

Scheme_Object *version_prim(int, Scheme_Object **) { return version_string; }

Scheme_Object *banner_prim(int, Scheme_Object **) {
  if (!banner_string) {
    const char *b = scheme_banner();
    banner_string = scheme_make_immutable_sized_string(b, (long)strlen(b), 1);
  }
  return banner_string;
}

// Refuses embedded nulls because the C functions would stop at the first one and silently act on a
// shorter name or value.
const char *env_string_arg(const char *name, int which, int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[which]) || scheme_string_has_null(argv[which]))
    scheme_raise_wrong_type(name, "string (with no null characters)", which, argc, argv);
  return SCHEME_STR_VAL(argv[which]);
}

Scheme_Object *getenv_prim(int argc, Scheme_Object **argv) {
  const char *v = getenv(env_string_arg("getenv", 0, argc, argv));
  if (!v) return scheme_false;
  return scheme_make_string(v);
}

Scheme_Object *putenv_prim(int argc, Scheme_Object **argv) {
  const char *name = env_string_arg("putenv", 0, argc, argv);
  const char *value = env_string_arg("putenv", 1, argc, argv);
  long ln = (long)strlen(name), lv = (long)strlen(value);
  // The 2 covers the equals sign and the NUL: "A" and "bc" need 1 + 2 + 2 = 5 bytes.
  char *text = (char *)scheme_malloc_atomic(ln + lv + 2);
  memcpy(text, name, ln);
  text[ln] = '=';
  memcpy(text + ln + 1, value, lv + 1);
  char *key = (char *)scheme_malloc_atomic(ln + 1);
  memcpy(key, name, ln + 1);
  // Stored before the environment receives the text, so the collector can already reach it.
  // Setting a name again replaces the earlier text in its bucket.
  scheme_hash_find_bucket(putenv_table, key, 1)->val = text;
  // An empty value makes _putenv remove the variable, after which getenv answers #f.
  return scheme_bool(_putenv(text) == 0);
}

Scheme_Object *system_type(int, Scheme_Object **) { return windows_symbol; }
Scheme_Object *system_library_subpath(int, Scheme_Object **) { return platform_path; }

const Scheme_Primitive_Def system_prims[] = {
    {"version", version_prim, 0, 0},    {"banner", banner_prim, 0, 0},
    {"getenv", getenv_prim, 1, 1},      {"putenv", putenv_prim, 2, 2},
    {"system-type", system_type, 0, 0}, {"system-library-subpath", system_library_subpath, 0, 0},
};

}  // namespace

extern "C" void scheme_init_system(Scheme_Env *env) {
  // The shared objects are made once, while the primitives are added to each environment passed
  // in. Roots are registered before the allocations, so a collection during a later one cannot
  // free an earlier object.
  if (!platform_path) {
    REGISTER_SO(platform_path);
    REGISTER_SO(version_string);
    REGISTER_SO(banner_string);
    REGISTER_SO(windows_symbol);
    REGISTER_SO(putenv_table);
    platform_path = scheme_make_string(scheme_system_library_subpath());
    version_string = scheme_make_immutable_sized_string(LUMEX_VERSION, -1, 1);
    windows_symbol = scheme_intern_symbol("windows");
    putenv_table = scheme_make_hash_table(7, SCHEME_hash_string, 0, 0);
  }
  scheme_add_primitives(system_prims, env);
}
