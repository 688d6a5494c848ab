/* The global GUI functions that belong to no object: yield, the busy
   cursor, the display's size and depth, the settings file, the file
   selector, the bell, labels without mnemonics, and two that only check
   their arguments. Each is a primitive with its argument counts; the
   where text is the function's name, with a case suffix for the two
   overloaded ones. */
#include <windows.h>

#include "bindings/classes.h"
#include "bindings/conversions.h"
#include "bindings/symbol_sets.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/settings.h"
#include "toolkit/draw/stock.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/draw/type_numbers.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/busy_cursor.h"
#include "toolkit/windows/file_selector.h"
#include "toolkit/windows/window.h"

// Implements the free-standing GUI functions as Scheme primitives and enters them in the install
// table. Each function gets its argument count and an array, converts the arguments with a where
// text for error messages, calls the toolkit or Windows, and converts the answer back. The arities
// in the final table are part of the design: functions read their required arguments without
// testing the count and test it only for optional ones. Results that need more than one value go
// back through boxes.
BIND_SYMBOL_SET(file_sel_mode, "fileSelMode symbol", false, {"get", 1}, {"put", 2}, {"multi", 16},
                {"overwrite-prompt", 4}, {"hide-readonly", 8})

namespace {

// The unwrapped objects are thrown away; the calls are made for the type errors they raise on a
// wrong argument.
Scheme_Object *fill_private_color(int, Scheme_Object **argv) {
  bind_dc_unwrap(argv[0], "fill-private-color", false);
  bind_color_unwrap(argv[1], "fill-private-color", false);
  return scheme_void;
}

Scheme_Object *flush_display(int, Scheme_Object **) { return scheme_void; }

/* The wait of yield on a semaphore: the predicate is asked again after it
   answered true, so the count it took is remembered. */
struct SemaphoreWait {
  Scheme_Object *sema;
  int taken;
};

// Passed to yield_until as its test, with the SemaphoreWait as data.
int semaphore_taken(void *data) {
  SemaphoreWait *w = (SemaphoreWait *)data;
  // The second argument 1 makes this a try that does not block. With a count of 1, the first
  // successful try brings it to 0; asking again without the remembered answer would fail, or take
  // a second count if one had been posted.
  if (!w->taken) w->taken = scheme_wait_semaphore(w->sema, 1);
  return w->taken;
}

Scheme_Object *yield(int argc, Scheme_Object **argv) {
  // With no argument, handles events until none is pending, including those that arrive while
  // earlier ones are being handled.
  if (!argc) {
    while (is_event_pending()) dispatch_one_event();
  } else if (argv[0] == scheme_intern_symbol("wait")) {
    yield_until_idle();
  } else if (SCHEME_SEMAP(argv[0])) {
    // The wait record can live on the stack because it is needed only while yield_until runs.
    SemaphoreWait w = {argv[0], 0};
    yield_until(semaphore_taken, &w);
  } else {
    scheme_raise_wrong_type("yield", "semaphore or 'wait", 0, argc, argv);
  }
  return scheme_void;
}

// The file is the optional fourth argument of both resource functions; when it is left out, null
// is passed on.
const char *file_argument(int argc, Scheme_Object **argv, const char *where) {
  return argc > 3 ? bind_to_pathname_or_null(argv[3], where) : nullptr;
}

Scheme_Object *write_resource(int argc, Scheme_Object **argv) {
  // Three strings select the string case. Everything else goes to the number case, so a section
  // that is not a string is reported under the number case's where text.
  if (SCHEME_STRINGP(argv[0]) && SCHEME_STRINGP(argv[1]) && SCHEME_STRINGP(argv[2])) {
    const char *where = "write-resource (string case)";
    const char *file = file_argument(argc, argv, where);
    return scheme_bool(
        nyWriteResource(SCHEME_STR_VAL(argv[0]), SCHEME_STR_VAL(argv[1]), SCHEME_STR_VAL(argv[2]), file));
  }
  const char *where = "write-resource (number case)";
  const char *section = bind_to_string(argv[0], where), *entry = bind_to_string(argv[1], where);
  // Converted before the file argument and the write, so a bad number raises with nothing written.
  long value = bind_to_platform_long(argv[2], where);
  const char *file = file_argument(argc, argv, where);
  return scheme_bool(nyWriteResource(section, entry, value, file));
}

/* The box keeps its value when the entry is absent (a string as a fresh
   copy). */
Scheme_Object *get_resource(int argc, Scheme_Object **argv) {
  // The kind of value in the box selects the case: a box holding a string asks for a string, and a
  // box holding a number asks for a number.
  if (SCHEME_STRINGP(argv[0]) && SCHEME_STRINGP(argv[1]) && SCHEME_BOXP(argv[2]) &&
      SCHEME_STRINGP(SCHEME_BOX_VAL(argv[2]))) {
    const char *where = "get-resource (string case)";
    char *value = bind_to_string(SCHEME_BOX_VAL(argv[2]), "get-resource (string case), extracting boxed argument");
    const char *file = file_argument(argc, argv, where);
    // The value passed in doubles as the default, since it is replaced only when an entry is
    // found.
    int found = nyGetResource(SCHEME_STR_VAL(argv[0]), SCHEME_STR_VAL(argv[1]), &value, file);
    bind_set_box(argv[2], bind_from_string(value));
    return scheme_bool(found);
  }
  const char *where = "get-resource (number case)";
  const char *section = bind_to_string(argv[0], where), *entry = bind_to_string(argv[1], where);
  Scheme_Object *content = bind_unbox(argv[2], where);
  // The old content must be an integer even though a found entry will replace it. On a miss, that
  // same content object goes back into the box.
  long value = bind_to_long(content, "get-resource (number case), extracting boxed argument");
  const char *file = file_argument(argc, argv, where);
  int found = nyGetResource(section, entry, &value, file);
  /* the whole value, even beyond the fixnums */
  bind_set_box(argv[2], found ? scheme_make_integer_value(value) : content);
  return scheme_bool(found);
}

Scheme_Object *label_to_plain_label(int, Scheme_Object **argv) {
  return bind_from_string(nyLabelToPlainLabel(bind_to_string(argv[0], "label->plain-label")));
}

Scheme_Object *display_size(int, Scheme_Object **argv) {
  const char *where = "display-size", *boxed = "display-size, extracting boxed argument";
  Scheme_Object *width_box = argv[0], *height_box = argv[1];
  // The converted numbers are not used. Both boxes are checked to hold integers before either is
  // written, so an error in the second leaves the first unchanged.
  bind_to_long(bind_unbox(width_box, where), boxed);
  bind_to_long(bind_unbox(height_box, where), boxed);
  int width = 0, height = 0;
  nyDisplaySize(&width, &height);
  bind_set_box(width_box, scheme_make_integer(width));
  bind_set_box(height_box, scheme_make_integer(height));
  return scheme_void;
}

Scheme_Object *bell(int, Scheme_Object **) {
  MessageBeep(MB_OK);
  return scheme_void;
}

Scheme_Object *end_busy_cursor(int, Scheme_Object **) {
  nyEndBusyCursor();
  return scheme_void;
}

Scheme_Object *is_busy(int, Scheme_Object **) { return scheme_bool(nyIsBusy()); }

Scheme_Object *begin_busy_cursor(int, Scheme_Object **) {
  // The busy cursor is the stock hourglass; end-busy-cursor is the counterpart that ends it.
  nyBeginBusyCursor(nyStock.hourglass_cursor);
  return scheme_void;
}

Scheme_Object *make_meta_file_placeable(int, Scheme_Object **argv) {
  const char *where = "make-meta-file-placeable";
  bind_to_string(argv[0], where);
  // Arguments 1 to 5 must be real numbers, which together with the name makes the six that the
  // arity demands. The answer is true whenever the checks pass.
  for (int i = 1; i < 6; i++) bind_to_double(argv[i], where);
  return scheme_true;
}

/* The screen device's answer to one question. */
int screen_caps(int index) {
  // A null window gives the device context of the whole screen. It is released before returning
  // because such contexts are a shared resource.
  HDC dc = GetDC(nullptr);
  int n = GetDeviceCaps(dc, index);
  ReleaseDC(nullptr, dc);
  return n;
}

Scheme_Object *get_display_depth(int, Scheme_Object **) {
  // Multiplies planes by bits per pixel, so one plane of 32 bits gives 32 and four planes of 1 bit
  // give 4.
  return scheme_make_integer(screen_caps(PLANES) * screen_caps(BITSPIXEL));
}

Scheme_Object *is_color_display(int, Scheme_Object **) {
  int colours = screen_caps(NUMCOLORS);
  // Windows reports -1 colours for devices deeper than 8 bits per pixel, so a negative count means
  // colour. A count of 2 is monochrome.
  return scheme_bool(colours < 0 || colours > 2);
}

/* A frame or a dialog box (by its native type), or #f for none. */
nyWindow *selector_parent(Scheme_Object *v) {
  if (SCHEME_FALSEP(v)) return nullptr;
  // Used as a plain test, so that something that is not a window reaches the same error as a
  // window of the wrong kind, naming frame% or dialog%.
  if (bind_window_type_check(v, nullptr, false)) {
    nyWindow *w = bind_window_unwrap(v, "file-selector", false);
    if (w->type_number == nyTYPE_FRAME || w->type_number == nyTYPE_DIALOG_BOX) return w;
  }
  // Ends the function by raising; no value is returned on this path.
  bind_raise_type("file-selector", "frame% or dialog%", v);
}

Scheme_Object *file_selector(int argc, Scheme_Object **argv) {
  const char *where = "file-selector";
  // Converts the optional text at position i, or gives the stated default when the call has fewer
  // arguments. An omitted filter thus becomes "*.*", while an omitted extension stays null.
  auto text = [&](int i, const char *absent) {
    return i < argc ? bind_to_string_or_null(argv[i], where) : (char *)absent;
  };
  char *message = text(0, nullptr);
  char *directory = argc > 1 ? bind_to_pathname_or_null(argv[1], where) : nullptr;
  char *file = text(2, nullptr), *extension = text(3, nullptr), *filter = text(4, "*.*");
  long style = argc > 5 ? bind_to_symbol_set(&file_sel_mode_set, argv[5], where) : nyFILE_SELECTOR_GET;
  nyWindow *parent = argc > 6 ? selector_parent(argv[6]) : nullptr;
  // Each coordinate defaults to -1 on its own, so a call may give x and leave out y.
  long x = argc > 7 ? bind_to_long(argv[7], where) : -1, y = argc > 8 ? bind_to_long(argv[8], where) : -1;
  char *chosen = nyFileSelector(message, directory, file, extension, filter, (int)style, parent, (int)x, (int)y);
  // A null result from the selector means no file was chosen and comes out as #f.
  return chosen ? bind_from_pathname(chosen) : scheme_false;
}

}  // namespace

void bind_misc_globals_setup(InstallTable *table) {
  // Each row gives the least and greatest number of arguments. They go into the primitive, which
  // rejects other counts before the function runs: file-selector takes 1 to 9, so its message
  // argument is there on every call.
  const struct {
    const char *name;
    Scheme_Prim prim;
    int min, max;
  } rows[] = {
      {"fill-private-color", fill_private_color, 2, 2},
      {"flush-display", flush_display, 0, 0},
      {"yield", yield, 0, 1},
      {"write-resource", write_resource, 3, 4},
      {"get-resource", get_resource, 3, 4},
      {"label->plain-label", label_to_plain_label, 1, 1},
      {"display-size", display_size, 2, 2},
      {"bell", bell, 0, 0},
      {"end-busy-cursor", end_busy_cursor, 0, 0},
      {"is-busy?", is_busy, 0, 0},
      {"begin-busy-cursor", begin_busy_cursor, 0, 0},
      {"make-meta-file-placeable", make_meta_file_placeable, 6, 6},
      {"get-display-depth", get_display_depth, 0, 0},
      {"is-color-display?", is_color_display, 0, 0},
      {"file-selector", file_selector, 1, 9},
  };
  for (const auto &r : rows)
    install_global(r.name, scheme_make_primitive_with_arity(r.prim, r.name, r.min, r.max), table);
}
