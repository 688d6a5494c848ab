/* Dynamic extensions: load-extension, the default extension load handler,
   the records of loaded modules and the entry table handed to them. */
#include <string.h>
#include <windows.h>

#include "scheme_value.h"
#include "io/extension.h"
#include "core/environment.h"
#include "core/error.h"
#include "core/eval.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/parameter.h"
#include "core/primitive_table.h"
#include "core/procedure.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/hash.h"
#include "data/string.h"
#include "data/symbol.h"
#include "io/extension_table.h"
#include "io/image.h"
#include "io/load.h"
#include "io/path.h"

namespace {

typedef const char *(*Internal_Init)(void **table);
// One signature serves both scheme_initialize and scheme_reload, so a Loaded_Extension can keep
// the two and the loader calls either with the same env argument.
typedef Scheme_Object *(*Extension_Entry)(Scheme_Env *env);

/* One initialised extension (pointer-free). */
struct Loaded_Extension {
  HMODULE module;
  Extension_Entry init;
  Extension_Entry reload;
};

void **extension_table;
/* complete path text -> initialisation entry */
Scheme_Hash_Table *entries_by_path;
/* initialisation entry -> Loaded_Extension */
Scheme_Hash_Table *extensions_by_entry;
Scheme_Object *default_handler;

/* Slots that hold the functions of built-in primitives, taken from the
   built-in namespace once those primitives are registered. */
void fill_primitive_entries() {
  // Without a built-in namespace the slots stay as they are. The call is repeated for each module
  // that exports the internal entry, so a slot left null here gets another chance at the next such
  // load.
  if (!scheme_builtin_env) return;
#define EXT_FUNC(n, name)
#define EXT_NULL(n, name)
// EXT_PRIM(n, m, "car") would look up "#%car", joined by literal concatenation, and store the C
// function held in the primitive, not the Scheme object. Filled slots are skipped; a name that is
// unbound or not a primitive leaves its slot null.
#define EXT_PRIM(n, member, prim)                                                                  \
  if (!extension_table[n]) {                                                                       \
    Scheme_Object *v = scheme_lookup_global(scheme_intern_symbol("#%" prim), scheme_builtin_env);  \
    if (v && SCHEME_PRIMP(v)) extension_table[n] = (void *)((Scheme_Primitive_Proc *)v)->prim_val; \
  }
#define EXT_VALUE(n, member, value)
#define EXT_ADDR(n, member, type, addr)
#define EXT_OWN(n, name, type, function)
#include "io/extension_entries.h"
#undef EXT_FUNC
#undef EXT_NULL
#undef EXT_PRIM
#undef EXT_VALUE
#undef EXT_ADDR
#undef EXT_OWN
}

/* ------------------------------------------------------------- loading */


/* A module that is refused after its internal initialisation ran may have
   registered roots in its own data: they go with the module. */
void free_module(HMODULE m) {
  // A module handle is the address the image is mapped at, so its headers can be read through it:
  // with base 0x10000000 and SizeOfImage 0x5000 the range ends at 0x10005000. The range must go
  // first, because FreeLibrary may unmap the headers.
  IMAGE_DOS_HEADER *dos = (IMAGE_DOS_HEADER *)m;
  IMAGE_NT_HEADERS *nt = (IMAGE_NT_HEADERS *)((char *)m + dos->e_lfanew);
  GC_remove_root_range(m, (char *)m + nt->OptionalHeader.SizeOfImage);
  FreeLibrary(m);
}

Scheme_Object *load_into_namespace(const char *path) {
  Scheme_Env *env = scheme_current_namespace();
  long len = (long)strlen(path);
  // Only complete paths become keys of entries_by_path; a relative one can mean another file once
  // the current directory changes.
  int complete = scheme_is_complete_path(path, len);
  Extension_Entry init = nullptr, reload = nullptr;
  HMODULE module = nullptr;

  if (complete) init = (Extension_Entry)scheme_lookup_in_table(entries_by_path, path);
  if (!init) {
    /* No system dialog box for a file that cannot be loaded. */
    UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    module = LoadLibraryA(path);
    // Read before SetErrorMode, which may overwrite the thread's last error.
    DWORD err = GetLastError();
    SetErrorMode(old_mode);
    if (!module)
      scheme_raise_exn(MZEXN_I_O_FILESYSTEM, scheme_make_string(path), scheme_false,
                       "load-extension: could not load \"%s\" (%E)", path, (int)err);

    Internal_Init internal = (Internal_Init)GetProcAddress(module, "scheme_initialize_internal");
    if (!internal) {
      err = GetLastError();
      free_module(module);
      scheme_raise_exn(MZEXN_I_O_FILESYSTEM, scheme_make_string(path), scheme_false,
                       "load-extension: \"%s\" is not an extension (%E)", path, (int)err);
    }

    // The module gets the shared table itself, not a copy. The slots are filled first so that its
    // internal entry can already use them.
    fill_primitive_entries();
    const char *version = internal(extension_table);
    if (!version || strcmp(version, LUMEX_VERSION)) {
      /* The text lives in the module: copy it before the module goes. */
      const char *answer = version ? scheme_strdup(version) : "";
      free_module(module);
      scheme_raise_exn(MZEXN_I_O_FILESYSTEM, scheme_make_string(path), scheme_intern_symbol("wrong-version"),
                       "load-extension: bad version %s (not %s) from \"%s\"", answer, LUMEX_VERSION, path);
    }

    init = (Extension_Entry)GetProcAddress(module, "scheme_initialize");
    reload = (Extension_Entry)GetProcAddress(module, "scheme_reload");
    // Both entries are required even on a first load, as the record made below serves later loads
    // too. With both absent the message names scheme_initialize.
    if (!init || !reload) {
      free_module(module);
      scheme_raise_exn(MZEXN_I_O_FILESYSTEM, scheme_make_string(path), scheme_false, "load-extension: no %s in \"%s\"",
                       init ? "scheme_reload" : "scheme_initialize", path);
    }

    // Entered only after the checks above have passed, so a refused path is loaded from the file
    // again next time.
    if (complete) scheme_add_to_table(entries_by_path, scheme_strdup(path), (void *)init, 0);
  }

  scheme_disallow_image_save("a dynamic extension has been loaded");

  Scheme_Object *result;
  // The init address identifies the module: two spellings of one path give the same loaded module,
  // hence the same address, and the second load takes the reload branch.
  Loaded_Extension *known = (Loaded_Extension *)scheme_lookup_in_table(extensions_by_entry, (const char *)init);
  if (known) {
    // After a hit in entries_by_path the local module and reload are still null; the record
    // supplies the entry.
    result = known->reload(env);
  } else {
    Loaded_Extension *e = MALLOC_ONE_ATOMIC(Loaded_Extension);
    e->module = module;
    e->init = init;
    e->reload = reload;
    // Recorded before init runs, so a load of the same extension from within init goes to reload
    // instead of entering init again.
    scheme_add_to_table(extensions_by_entry, (const char *)init, e, 0);
    result = init(env);
  }
  return scheme_resolve_pending_result(result);
}

Scheme_Object *default_load_extension_handler(int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[0])) scheme_raise_wrong_type("default-load-extension-handler", "string", 0, argc, argv);
  char *path =
      scheme_expand_filename(SCHEME_STR_VAL(argv[0]), SCHEME_STRLEN_VAL(argv[0]), "default-load-extension", nullptr);
  return load_into_namespace(path);
}

/* -------------------------------------------------------- load-extension */

Scheme_Object *load_extension_prim(int argc, Scheme_Object **argv) {
  return scheme_load_through_handler("load-extension", argc, argv, MZCONFIG_LOAD_EXTENSION_HANDLER, default_handler);
}

Scheme_Object *current_load_extension(int argc, Scheme_Object **argv) {
  /* A parameterization made after start-up may not hold the initial value. */
  Scheme_Config *c = scheme_current_config();
  if (!scheme_get_param(c, MZCONFIG_LOAD_EXTENSION_HANDLER))
    scheme_set_param(c, MZCONFIG_LOAD_EXTENSION_HANDLER, default_handler);
  return scheme_parameter_get_set("current-load-extension", scheme_make_integer(MZCONFIG_LOAD_EXTENSION_HANDLER), argc,
                                  argv, 1, nullptr, nullptr, 0);
}

}  // namespace

extern "C" void **scheme_get_extension_table(void) { return extension_table; }

// The local variable serves as a one-element argv. The call goes through the handler parameter, so
// it need not end in the default handler.
extern "C" Scheme_Object *scheme_load_extension(const char *filename) {
  Scheme_Object *s = scheme_make_string(filename);
  return load_extension_prim(1, &s);
}

static const Scheme_Primitive_Def extension_prims[] = {
    {"load-extension", load_extension_prim, 1, 1, SCHEME_PRIM_MULTI_RESULT},
    SCHEME_PARAMETER_DEF("current-load-extension", current_load_extension, MZCONFIG_LOAD_EXTENSION_HANDLER),
};

extern "C" void scheme_init_dynamic_extension(Scheme_Env *env) {
  // The table pointer doubles as the mark that set-up is done; later calls add only the primitives
  // and, when it is unset, the handler.
  if (!extension_table) {
    // The roots are registered before the first store, so the collector knows the variables by the
    // time they hold anything.
    REGISTER_SO(extension_table);
    REGISTER_SO(entries_by_path);
    REGISTER_SO(extensions_by_entry);
    REGISTER_SO(default_handler);
    void **t = (void **)GC_alloc_ptrfree(SCHEME_EXTENSION_TABLE_SIZE * sizeof(void *));
    scheme_fill_extension_table(t);
    extension_table = t;
    entries_by_path = scheme_make_hash_table(7, SCHEME_hash_string, 0, 0);
    extensions_by_entry = scheme_make_hash_table(7, SCHEME_hash_ptr, 0, 0);
    default_handler =
        scheme_make_primitive_full(default_load_extension_handler, 1, "default-load-extension-handler", 1, 1, 0, 0, -1);
  }
  // With no current thread or no config nothing is stored here; current_load_extension then fills
  // the parameter on demand.
  Scheme_Thread *p = scheme_current_thread;
  if (p && p->config && !scheme_get_param(p->config, MZCONFIG_LOAD_EXTENSION_HANDLER))
    scheme_set_param(p->config, MZCONFIG_LOAD_EXTENSION_HANDLER, default_handler);

  scheme_add_primitives(extension_prims, env);
}
