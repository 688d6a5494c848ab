/* Dynamic extensions from the runtime's side: the entry table's slots, the
   failures whose messages carry a system error text, the exception fields,
   the extension's registered static, and the memory-image services. The
   test extensions are built beside this program. */
#include <windows.h>

#include <stdio.h>
#include <string.h>
#include <string>
#include "tests/support.h"

namespace {

using test_support::catch_error;
using test_support::env;
using test_support::global;
using test_support::Raised;
using test_support::str;
using test_support::written;

// The buffer is one byte larger than the size passed, so the terminator at buf[n] fits even when a
// cut name gives n equal to MAX_PATH. The cut falls after the last backslash: "C:\t\run.exe"
// becomes "C:\t\", ready for dll() to append a bare file name.
std::string program_dir() {
  char buf[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
  buf[n] = 0;
  char *sep = strrchr(buf, '\\');
  if (sep) sep[1] = 0;
  return buf;
}

std::string dll(const char *name) { return program_dir() + name; }

// Formats the code with the runtime's own %E, so the expected messages follow whatever wording the
// system gives on this machine.
std::string system_text(int code) {
  char buf[400];
  scheme_sprintf(buf, sizeof(buf), "%E", code);
  return buf;
}

Scheme_Object *call(const char *name, int argc, Scheme_Object **argv) { return scheme_apply(global(name), argc, argv); }

// Strings are taken by their stored length and without the quotes written() adds. Anything else,
// such as #f, comes back in written form, so a wrong field shows up in the failed comparison.
std::string text_of(Scheme_Object *s) {
  return SCHEME_STRINGP(s) ? std::string(SCHEME_STR_VAL(s), SCHEME_STRLEN_VAL(s)) : written(s);
}

Raised load(const std::string &path) {
  return catch_error([&] { scheme_load_extension(path.c_str()); });
}

/* ------------------------------------------------------------ the table */

TEST(ExtensionTable, SlotsHoldTheRuntimeEntries) {
  env();
  void **t = scheme_get_extension_table();
  ASSERT_TRUE(t);
  // These slot numbers are spelled out by hand, independently of extension_entries.h, so an entry
  // that moves in both the header and the table is still noticed. Constants such as scheme_eof are
  // stored as values, while scheme_current_thread and scheme_fuel_counter are stored by address,
  // because they change while an extension runs.
  struct {
    int slot;
    void *addr;
  } cases[] = {
      {0, (void *)&scheme_init_stack_copy},
      {4, (void *)&scheme_setjmp},
      {12, (void *)&scheme_config_namespace},
      {13, (void *)&scheme_current_thread},
      {14, (void *)&scheme_fuel_counter},
      {19, (void *)&scheme_thread_block},
      {23, (void *)&scheme_block_until},
      {29, (void *)&scheme_add_managed},
      {33, (void *)&scheme_raise_exn},
      {44, (void *)&scheme_install_type_writer},
      {45, (void *)scheme_eof},
      {46, (void *)scheme_null},
      {47, (void *)scheme_true},
      {48, (void *)scheme_false},
      {49, (void *)scheme_void},
      {50, (void *)scheme_undefined},
      {51, (void *)SCHEME_TAIL_CALL_WAITING},
      {52, (void *)SCHEME_MULTIPLE_VALUES},
      {53, (void *)&scheme_eval},
      {71, (void *)&scheme_values},
      {78, (void *)&scheme_resolve_pending_result},
      {85, (void *)&scheme_eval_loop},
      {89, (void *)&GC_alloc_uncollectable},
      {107, (void *)&scheme_collect_garbage},
      {122, (void *)&scheme_make_pair},
      {139, (void *)&scheme_wait_semaphore},
      {140, (void *)scheme_char_constants},
      {141, (void *)&scheme_get_int_val},
      {164, (void *)&scheme_is_inexact},
      {168, (void *)&scheme_read},
      {212, (void *)&scheme_expand_filename},
      {217, (void *)&scheme_build_path},
      {227, (void *)&scheme_in_avail_read},
      {231, (void *)&scheme_add_global_constant},
      {256, (void *)&scheme_struct_set},
      {281, (void *)&scheme_eq},
      {289, (void *)&(scheme_pair_car)},
      {299, (void *)&scheme_make_weak_box},
      {300, (void *)&scheme_load},
      {301, (void *)&scheme_load_extension},
      {302, (void *)&scheme_register_extension_global},
      {307, (void *)&scheme_version},
      {311, (void *)&scheme_disallow_image_save},
      {312, (void *)&scheme_system_library_subpath},
      {313, (void *)&scheme_extension_table_no_op},
  };
  for (auto &c : cases) EXPECT_EQ(c.addr, t[c.slot]) << "slot " << c.slot;

  /* slot 134: the function form of scheme_make_char */
  auto make_char = (Scheme_Object * (*)(int)) t[134];
  // The comparison is by pointer: the function must give the very object scheme_make_char gives,
  // not just an equal character. Code 255 would turn negative if it were narrowed to a signed char
  // on the way.
  EXPECT_EQ(scheme_make_char('q'), make_char('q'));
  EXPECT_EQ(scheme_make_char(255), make_char(255));
}

/* Every slot is filled except the ones the runtime leaves null. */
TEST(ExtensionTable, EverySlotIsFilledButTheNullOnes) {
  env();
  void **t = scheme_get_extension_table();
  ASSERT_TRUE(t);
// Each entry line of the included header expands into one check of its slot. The parentheses in
// &(name) keep a function-like macro of the same name from expanding, so the address of the real
// function is taken.
#define EXT_FUNC(n, name) EXPECT_EQ((void *)&(name), t[n]) << "slot " << n << " " #name;
#define EXT_NULL(n, name) EXPECT_FALSE(t[n]) << "slot " << n << " " #name;
// Expands to nothing, so the test makes no statement about slots listed with EXT_PRIM.
#define EXT_PRIM(n, member, prim)
#define EXT_VALUE(n, member, value) EXPECT_EQ((void *)(value), t[n]) << "slot " << n;
#define EXT_ADDR(n, member, type, addr) EXPECT_EQ((void *)(addr), t[n]) << "slot " << n;
#define EXT_OWN(n, name, type, function) EXPECT_TRUE(t[n]) << "slot " << n;
#include "io/extension_entries.h"
#undef EXT_FUNC
#undef EXT_NULL
#undef EXT_PRIM
#undef EXT_VALUE
#undef EXT_ADDR
#undef EXT_OWN
}

/* ------------------------------------------------------------ failures */

TEST(ExtensionLoad, FailuresCarryTheSystemErrorAndThePath) {
  env();
  // The reason belongs to the whole process and stays once set, so this holds only while no
  // extension has been loaded. The tests below load ext_good.dll and therefore have to run after
  // this one.
  EXPECT_STREQ("", scheme_image_save_disallowed_reason());

  /* a file that is not a module at all */
  char tmp[MAX_PATH + 1];
  GetTempPathA(MAX_PATH, tmp);
  std::string text = std::string(tmp) + "lumex-not-a-dll-" + std::to_string(GetCurrentProcessId()) + ".dll";
  FILE *f = fopen(text.c_str(), "wb");
  ASSERT_TRUE(f);
  fputs("(this is no module)\n", f);
  fclose(f);
  Raised r = load(text);
  ASSERT_TRUE(r.raised);
  EXPECT_EQ(MZEXN_I_O_FILESYSTEM, r.exnid);
  // The file exists but has no module format, hence a different system error from the missing file
  // below.
  EXPECT_EQ("load-extension: could not load \"" + text + "\" (" + system_text(ERROR_BAD_EXE_FORMAT) + ")", r.message);
  // Field 2 carries the path and field 3 a reason symbol, or #f where the failure has none.
  EXPECT_EQ(text, text_of(r.field(2)));
  EXPECT_EQ(scheme_false, r.field(3));
  DeleteFileA(text.c_str());

  std::string missing = dll("ext_missing.dll");
  r = load(missing);
  EXPECT_EQ(MZEXN_I_O_FILESYSTEM, r.exnid);
  EXPECT_EQ("load-extension: could not load \"" + missing + "\" (" + system_text(ERROR_MOD_NOT_FOUND) + ")", r.message);

  /* a module without the entries */
  std::string plain = dll("ext_plain.dll");
  r = load(plain);
  EXPECT_EQ(MZEXN_I_O_FILESYSTEM, r.exnid);
  // Here Windows does load the module and it is the search for an entry that fails, so both the
  // sentence and the system error differ from the two cases above.
  EXPECT_EQ("load-extension: \"" + plain + "\" is not an extension (" + system_text(ERROR_PROC_NOT_FOUND) + ")",
            r.message);
  EXPECT_EQ(plain, text_of(r.field(2)));
  /* it was freed again */
  EXPECT_EQ(nullptr, GetModuleHandleA(plain.c_str()));

  // This variant registers its static as a root before it answers "102". Once the module is freed
  // that address is no longer mapped, so the root has to go with it or a later collection would
  // scan it.
  std::string bad = dll("ext_bad_version.dll");
  r = load(bad);
  EXPECT_EQ(MZEXN_I_O_FILESYSTEM, r.exnid);
  EXPECT_EQ("load-extension: bad version 102 (not 103) from \"" + bad + "\"", r.message);
  EXPECT_EQ(bad, text_of(r.field(2)));
  EXPECT_EQ(scheme_intern_symbol("wrong-version"), r.field(3));
  EXPECT_EQ(nullptr, GetModuleHandleA(bad.c_str()));

  // scheme_initialize is present in this variant, yet the load is refused at once rather than at
  // the first reload. The message has no system error text.
  std::string noreload = dll("ext_no_reload.dll");
  r = load(noreload);
  EXPECT_EQ("load-extension: no scheme_reload in \"" + noreload + "\"", r.message);
  EXPECT_EQ(scheme_false, r.field(3));
  EXPECT_EQ(nullptr, GetModuleHandleA(noreload.c_str()));

  /* a failed load forbids no image */
  EXPECT_STREQ("", scheme_image_save_disallowed_reason());

  /* a good one does, and the first reason stays */
  std::string good = dll("ext_good.dll");
  // scheme_initialize returns a pending tail call to init_result, so the symbol appears here only
  // if the loader has resolved that call. It also needs this to be the first load in the process;
  // a later one would answer with the reload list.
  Scheme_Object *v = scheme_load_extension(good.c_str());
  EXPECT_EQ("ext-initialized", written(v));
  EXPECT_STREQ("a dynamic extension has been loaded", scheme_image_save_disallowed_reason());
  scheme_disallow_image_save("windows exist");
  scheme_disallow_image_save(nullptr);
  EXPECT_STREQ("a dynamic extension has been loaded", scheme_image_save_disallowed_reason());
}

/* ------------------------------------------------------ a good extension */

TEST(ExtensionLoad, InitialisesOnceIntoTheCurrentNamespaceThenReloads) {
  env();
  std::string good = dll("ext_good.dll");
  scheme_load_extension(good.c_str()); /* first or later load */
  HMODULE m = GetModuleHandleA(good.c_str());
  ASSERT_TRUE(m);

  Scheme_Object *counts = call("ext-counts", 0, nullptr);
  EXPECT_EQ(scheme_make_integer(1), SCHEME_CAR(counts));
  // The count depends on which tests ran before, so it is read rather than assumed. Run alone, the
  // load above initialises, reloads is 0 and the next load gives (ext-reloaded 1); after the
  // failure test it is already a reload, and the next gives (ext-reloaded 2).
  long reloads = SCHEME_INT_VAL(SCHEME_CDR(counts));

  Scheme_Object *v = scheme_load_extension(good.c_str());
  EXPECT_EQ("(ext-reloaded " + std::to_string(reloads + 1) + ")", written(v));
  EXPECT_EQ(m, GetModuleHandleA(good.c_str()));

  Scheme_Object *args[2] = {scheme_make_integer(40), scheme_make_integer(2)};
  EXPECT_EQ(scheme_make_integer(42), call("ext-add", 2, args));
  Raised r = catch_error([&] {
    Scheme_Object *bad[2] = {scheme_make_integer(1), scheme_make_double(0.5)};
    call("ext-add", 2, bad);
  });
  EXPECT_EQ(MZEXN_APPLICATION_TYPE, r.exnid);
  // ext_add accepts argument 0, then fails on index 1, which the message counts from one as "2nd".
  EXPECT_EQ("ext-add: expects type <integer> as 2nd argument, given: 0.5; other arguments were: 1", r.message);
}

/* The extension's static, registered through the table, keeps its value
   alive: only registered roots count here. The value is touched only in
   frames below the test's own, so no stale copy of it stays behind. */
Scheme_Object *kept_weak;

__attribute__((noinline)) void keep_fresh_vector() {
  Scheme_Object *v = scheme_make_vector(4, scheme_make_integer(7));
  // The weak box observes the vector without keeping it alive, which leaves the extension's static
  // as the one strong reference after this frame returns.
  kept_weak = scheme_make_weak_box(v);
  call("ext-keep", 1, &v);
}

// Tells three outcomes apart: the box was cleared, the extension still gives this very object, or
// it gives another one. Four equal elements print as #4(7), the repeated tail being left out.
__attribute__((noinline)) std::string weakly_kept() {
  Scheme_Object *v = SCHEME_BOX_VAL(kept_weak);
  if (!v) return "gone";
  return written(v) + (v == call("ext-keep", 0, nullptr) ? " kept" : " other");
}

// Storing #f is what releases the vector; ext-keep without an argument would just read the static.
__attribute__((noinline)) void drop_kept() {
  Scheme_Object *f = scheme_false;
  call("ext-keep", 1, &f);
}

TEST(ExtensionLoad, RegisteredExtensionStaticIsARoot) {
  env();
  // If the collector scanned all static data by itself, the vector would survive without being
  // registered and the test would prove nothing.
  ASSERT_TRUE(GC_registered_statics_only);
  // The box needs a root of its own, or it could be collected along with the vector it watches.
  REGISTER_SO(kept_weak);
  scheme_load_extension(dll("ext_good.dll").c_str());
  keep_fresh_vector();
  test_support::collect();
  test_support::collect();
  EXPECT_EQ("#4(7) kept", weakly_kept());

  drop_kept();
  test_support::collect();
  test_support::collect();
  EXPECT_EQ("gone", weakly_kept());
}

/* --------------------------------------------------------- memory image */

int main_argc;
std::string main_args;

// Records what it was given, so the test can see that count and arguments arrive unchanged; 42 is
// distinct from the 1 returned when no hook is set.
int recording_main(int argc, char **argv) {
  main_argc = argc;
  main_args.clear();
  for (int i = 0; i < argc; i++) main_args += std::string(i ? " " : "") + argv[i];
  return 42;
}

TEST(MemoryImage, ImageMainRunsTheMainFunctionHook) {
  // The hook is global to the process, so it is put back at the end for whatever runs later.
  Scheme_Main_Function saved = scheme_main_function_hook;
  char a0[] = "prog", a1[] = "-x", a2[] = "file";
  char *argv[] = {a0, a1, a2, nullptr};
  scheme_main_function_hook = recording_main;
  EXPECT_EQ(42, scheme_image_main(3, argv));
  EXPECT_EQ(3, main_argc);
  EXPECT_EQ("prog -x file", main_args);
  scheme_main_function_hook = nullptr;
  EXPECT_EQ(1, scheme_image_main(3, argv));
  scheme_main_function_hook = saved;
}

}  // namespace
