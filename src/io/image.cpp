/* Memory images: the main-function hook, the reason that forbids an image,
   and the image primitives, which check their arguments and then report
   that images are not supported. */
#include "scheme_value.h"
#include "io/image.h"
#include "core/error.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/primitive_table.h"
#include "core/procedure.h"
#include "core/type.h"
#include "io/extension.h"
#include "io/path.h"

extern "C" {
// Keeps a replaceable program entry point and a record of why images are forbidden, and makes both
// image primitives available to Scheme code. An embedding program stores its main function in the
// hook, and scheme_image_main passes control and the exit code through it. The recorded reason
// links its setter to its getter; the primitives do not consult it and end in an exception
// whatever it holds.
Scheme_Main_Function scheme_main_function_hook;
}

namespace {

/* The first reason given; not a Scheme value. */
char *disallow_reason;

// Both primitives drop the result. The call is made for its errors, so a path with a null
// character is reported under the primitive's own name before the unsupported error.
char *expand_path_argument(const char *name, Scheme_Object *path) {
  return scheme_expand_filename(SCHEME_STR_VAL(path), SCHEME_STRLEN_VAL(path), name, nullptr);
}

Scheme_Object *write_image_to_file(int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[0])) scheme_raise_wrong_type("write-image-to-file", "string", 0, argc, argv);
  // A second argument of #f counts as absent and skips the arity check.
  if (argc > 1 && !SCHEME_FALSEP(argv[1])) scheme_check_procedure_arity("write-image-to-file", 0, 1, argc, argv);
  expand_path_argument("write-image-to-file", argv[0]);
  scheme_raise_exn(MZEXN_MISC_UNSUPPORTED, "write-image-to-file: not supported");
  return nullptr;
}

Scheme_Object *read_image_from_file(int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[0])) scheme_raise_wrong_type("read-image-from-file", "string", 0, argc, argv);
  // The flag starts false for anything but a vector, and the loop tests it first, so the vector
  // accessors are not applied to another type. An empty vector passes.
  bool strings = SCHEME_VECTORP(argv[1]);
  for (int i = 0; strings && i < SCHEME_VEC_SIZE(argv[1]); i++)
    if (!SCHEME_STRINGP(SCHEME_VEC_ELS(argv[1])[i])) strings = false;
  if (!strings) scheme_raise_wrong_type("read-image-from-file", "vector of strings", 1, argc, argv);
  expand_path_argument("read-image-from-file", argv[0]);
  scheme_raise_exn(MZEXN_MISC_UNSUPPORTED, "read-image-from-file: not supported");
  return nullptr;
}

}  // namespace

extern "C" int scheme_image_main(int argc, char **argv) {
  /* Without a main function there is nothing to run. */
  if (!scheme_main_function_hook) return 1;
  return scheme_main_function_hook(argc, argv);
}

extern "C" void scheme_disallow_image_save(const char *reason) {
  if (reason && !disallow_reason) disallow_reason = scheme_strdup_eternal(reason);
}

// Null is not returned, so a caller can print or compare the text directly.
extern "C" const char *scheme_image_save_disallowed_reason(void) { return disallow_reason ? disallow_reason : ""; }

static const Scheme_Primitive_Def image_prims[] = {
    {"write-image-to-file", write_image_to_file, 1, 2},
    {"read-image-from-file", read_image_from_file, 2, 2},
};

extern "C" void scheme_init_image(Scheme_Env *env) { scheme_add_primitives(image_prims, env); }
