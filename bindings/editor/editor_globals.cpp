/* The global functions of the editor library: the keymap function sets,
   the global header and footer of editor streams, the print margin and
   the X selection mode. Installed by bind_editor_globals_setup. */
#include <utility>

#include "bindings/classes.h"
#include "bindings/conversions.h"
#include "bindings/install_table.h"
#include "bindings/overrides.h"
#include "bindings/wrapper.h"
#include "editor/buffer_stream.h"
#include "editor/media_buffer.h"
#include "editor/media_edit.h"
#include "editor/media_pasteboard.h"
#include "editor/media_print.h"
#include "editor/snip_class_list.h"

namespace {

// Gives Scheme its library-wide editor functions and connects keymaps to editor objects. A call
// enters through the numbered primitive of its table row, which adds the row's error text and runs
// the row's function; that function converts its arguments first and only then calls the engine.
// The templates let one body serve several engine functions of the same shape. Setup walks the
// table to install the primitives, then sets two engine hooks that turn a buffer into its Scheme
// object and back.
template <void (*Add)(nyKeymap *)>
Scheme_Object *add_keymap_functions(int, Scheme_Object **argv, const char *where) {
  nyKeymap *k = bind_keymap_unwrap(argv[0], where, false);
  bind_call_native([&] { Add(k); });
  return scheme_void;
}

// The stream is unwrapped before the native call, so an argument of the wrong type never reaches
// Write. The engine's success flag becomes #t or #f.
template <bool (*Write)(nyEditorStreamOut *)>
Scheme_Object *write_global(int, Scheme_Object **argv, const char *where) {
  nyEditorStreamOut *out = bind_editor_stream_out_unwrap(argv[0], where, false);
  return bind_call_native([&] { return Write(out); }) ? scheme_true : scheme_false;
}

// The reading twin of write_global: a failed read is answered with #f.
template <bool (*Read)(nyEditorStreamIn *)>
Scheme_Object *read_global(int, Scheme_Object **argv, const char *where) {
  nyEditorStreamIn *in = bind_editor_stream_in_unwrap(argv[0], where, false);
  return bind_call_native([&] { return Read(in); }) ? scheme_true : scheme_false;
}

// Wraps the engine's own list and not a copy, so a class added through the result is seen by every
// user of that list.
Scheme_Object *the_data_class_list(int, Scheme_Object **, const char *) {
  return bind_editor_data_class_list_wrap((nyObject *)get_the_editor_data_class_list());
}

Scheme_Object *the_snip_class_list(int, Scheme_Object **, const char *) {
  return bind_snip_class_list_wrap((nyObject *)get_the_snip_class_list());
}

Scheme_Object *set_x_selection_mode(int, Scheme_Object **argv, const char *where) {
  nyEditorSetXSelectionMode(bind_to_bool(argv[0], where));
  return scheme_void;
}

// Both numbers are converted, horizontal first, before the margin is set; a bad second argument
// therefore leaves the margin unchanged.
Scheme_Object *set_print_margin(int, Scheme_Object **argv, const char *where) {
  long h = bind_to_nonnegative_long(argv[0], where), v = bind_to_nonnegative_long(argv[1], where);
  nySetEditorPrintMargin((int)h, (int)v);
  return scheme_void;
}

/* Each given box must hold a non-negative exact integer; it receives the
   margin. */
Scheme_Object *get_print_margin(int, Scheme_Object **argv, const char *where) {
  // Used for errors about the number inside a box, while where serves for an argument that is no
  // box at all.
  const char *boxed = "get-editor-print-margin in editor%, extracting boxed argument";
  Scheme_Object *boxes[2];
  for (int i = 0; i < 2; i++) {
    // #f means that the caller does not want this number; null marks it to be skipped below.
    boxes[i] = SCHEME_FALSEP(argv[i]) ? nullptr : argv[i];
    // Called for its check alone. It must come before SCHEME_BOX_VAL, which reads the value as a
    // box without testing it.
    if (boxes[i]) bind_unbox_or_null(boxes[i], where);
    if (boxes[i]) bind_to_nonnegative_long(SCHEME_BOX_VAL(boxes[i]), boxed);
  }
  // Nothing is stored until both boxes have passed, so an error in the second leaves the first
  // untouched.
  int h = 0, v = 0;
  nyGetEditorPrintMargin(&h, &v);
  if (boxes[0]) bind_set_box(boxes[0], scheme_make_integer(h));
  if (boxes[1]) bind_set_box(boxes[1], scheme_make_integer(v));
  return scheme_void;
}

// arity is exact: install_all passes it as both the minimum and the maximum argument count.
struct Global {
  const char *name;
  const char *where;
  Scheme_Object *(*fn)(int, Scheme_Object **, const char *);
  int arity;
};

/* In the order of installation. */
const Global globals[] = {
    {"get-the-editor-data-class-list", "get-the-editor-data-class-list in editor%", the_data_class_list, 0},
    {"get-the-snip-class-list", "get-the-snip-class-list in editor%", the_snip_class_list, 0},
    {"editor-set-x-selection-mode", "editor-set-x-selection-mode in editor%", set_x_selection_mode, 1},
    {"add-pasteboard-keymap-functions", "add-pasteboard-keymap-functions in editor%",
     add_keymap_functions<nyAddPasteboardKeymapFunctions>, 1},
    {"add-text-keymap-functions", "add-text-keymap-functions in editor%",
     add_keymap_functions<nyAddTextKeymapFunctions>, 1},
    {"add-editor-keymap-functions", "add-editor-keymap-functions in editor%",
     add_keymap_functions<nyAddEditorKeymapFunctions>, 1},
    {"write-editor-global-footer", "write-editor-global-footer in editor%", write_global<nyWriteEditorGlobalFooter>, 1},
    {"write-editor-global-header", "write-editor-global-header in editor%", write_global<nyWriteEditorGlobalHeader>, 1},
    {"read-editor-global-footer", "read-editor-global-footer in editor%", read_global<nyReadEditorGlobalFooter>, 1},
    {"read-editor-global-header", "read-editor-global-header in editor%", read_global<nyReadEditorGlobalHeader>, 1},
    {"set-editor-print-margin", "set-editor-print-margin in editor%", set_print_margin, 2},
    {"get-editor-print-margin", "get-editor-print-margin in editor%", get_print_margin, 2},
};

/* The primitive of global I: its where text is its name followed by
   " in editor%". */
template <int I>
Scheme_Object *global_prim(int argc, Scheme_Object **argv) {
  // A primitive is a plain function pointer with no data of its own, so the row number is built in
  // at compile time.
  return globals[I].fn(argc, argv, globals[I].where);
}

// The fold over the comma operator runs from left to right, which is what keeps the table's order.
template <int... I>
void install_all(InstallTable *table, std::integer_sequence<int, I...>) {
  (install_global(globals[I].name,
                  scheme_make_primitive_with_arity(global_prim<I>, globals[I].name, globals[I].arity, globals[I].arity),
                  table),
   ...);
}

/* Keymaps hand their functions the buffer's Scheme object, which Scheme
   functions and the engine's named functions both take. Never raises: a
   value that is not a live editor gives no buffer. */
void *keymap_object_of(nyMediaBuffer *b) { return bind_editor_wrap(b); }

// The type check precedes bind_native_of, so only a value known to be an editor is read as one.
nyMediaBuffer *keymap_object_buffer(void *object) {
  Scheme_Object *v = (Scheme_Object *)object;
  return v && bind_editor_type_check(v, nullptr, false) ? (nyMediaBuffer *)bind_native_of(v) : nullptr;
}

}  // namespace

// The 12 rows give the indices 0 to 11, counted from the array's size, so a new row needs no
// change here.
void bind_editor_globals_setup(InstallTable *table) {
  install_all(table, std::make_integer_sequence<int, sizeof globals / sizeof globals[0]>{});
  nyKeymapObjectOf = keymap_object_of;
  nyKeymapObjectBuffer = keymap_object_buffer;
}
