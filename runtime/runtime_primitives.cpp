/* The runtime's own Scheme primitives: eventspaces and their parameters,
   queue-callback, the break key, the application handlers, the
   colour and font dialogs, faces, sounds, the graphical system paths, the
   collecting blits and the class library's maker hooks. */
#include "runtime/runtime_primitives.h"

#include <windows.h>
#include <mmsystem.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "bindings/classes.h"
#include "bindings/conversions.h"
#include "bindings/install_table.h"
#include "bindings/overrides.h"
#include "bindings/wrapper.h"
#include "editor/editor_snip.h"
#include "editor/media_buffer.h"
#include "editor/media_edit.h"
#include "editor/media_pasteboard.h"
#include "runtime/callback_queue.h"
#include "runtime/dispatch.h"
#include "runtime/eventspace.h"
#include "runtime/gui_bootstrap.h"
#include "runtime/runtime_state.h"
#include "runtime/sleep_hook.h"
#include "runtime/user_dialogs.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/child_list.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/font.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/canvas.h"
#include "toolkit/windows/input.h"

/* A collecting blit, listed in the runtime state. The canvas sits in a
   cell of pointer-free memory registered as a weak link, so a blit does
   not keep its canvas alive. */
struct CollectingBlit {
  // The collector clears the cell when the canvas is gone, so each reader must test *canvas for
  // null before using it.
  nyCanvas **canvas;
  // Position and size in the canvas's window; draw_blit cuts them to whole pixels.
  float x, y, width, height;
  // The optional last arguments of register-collecting-blit, 0 where they were left out.
  float extra[4];
  // Shown from the start and from the end of a collection. Unlike the canvas these are plain
  // pointers, so a listed blit keeps its bitmaps alive.
  nyBitmap *first, *second;
  CollectingBlit *next;
};

namespace {

/* ------------------------------------------------------------- roots */


/* --------------------------------------------- instances of GUI classes */

/* The installed class of that name; null while its set-up has not run. */
Scheme_Object *gui_class(const char *name) {
  // The search goes through the install table and not through a namespace, so a program that
  // redefines a name such as color% does not change the class found here.
  InstallTable *table = gui_install_table();
  return table ? find_installed_global(name, table) : nullptr;
}

/* The native objects of the makers' results, by their families' unwraps. */
nyObject *unwrap_editor_snip(Scheme_Object *v, const char *where) { return bind_editor_snip_unwrap(v, where, false); }
nyObject *unwrap_text(Scheme_Object *v, const char *where) { return bind_text_unwrap(v, where, false); }
nyObject *unwrap_pasteboard(Scheme_Object *v, const char *where) { return bind_pasteboard_unwrap(v, where, false); }

/* The class of a primitive's result, asked for before the primitive does
   anything. */
Scheme_Object *result_class(const char *class_name) {
  Scheme_Object *c = gui_class(class_name);
  // The error escapes, so callers get a class that is not null and need no test of their own.
  if (!c) scheme_raise_error("%s is not set up", class_name);
  return c;
}

/* -------------------------------------------------------- eventspaces */

Scheme_Object *eventspace_check(int, Scheme_Object **argv) { return scheme_bool(EVENTSPACEP(argv[0])); }

// One primitive both reads and sets the parameter, depending on argc. A new value must pass
// eventspace_check. The slot is a number held in the runtime state, the same one
// install_runtime_entries puts into the table row.
Scheme_Object *current_eventspace_prim(int argc, Scheme_Object **argv) {
  Scheme_Object *slot = scheme_make_integer(runtime_state().current_eventspace_slot);
  return scheme_parameter_get_set("current-eventspace", slot, argc, argv, SCHEME_PARAM_USE_CHECK, eventspace_check,
                                  "eventspace", 0);
}

Scheme_Object *event_dispatch_handler_prim(int argc, Scheme_Object **argv) {
  // No check function is given here; the 1 stands where the other two parameters ask for their own
  // check.
  Scheme_Object *slot = scheme_make_integer(runtime_state().event_dispatch_handler_slot);
  return scheme_parameter_get_set("event-dispatch-handler", slot, argc, argv, 1, nullptr, nullptr, 0);
}

Scheme_Object *ps_setup_check(int, Scheme_Object **argv) {
  // Asked only for an answer, with no name for a message; the text for an error is the "ps-setup%
  // instance" passed below.
  return scheme_bool(bind_ps_setup_type_check(argv[0], nullptr, false));
}

Scheme_Object *current_ps_setup_prim(int argc, Scheme_Object **argv) {
  Scheme_Object *slot = scheme_make_integer(runtime_state().current_ps_setup_slot);
  return scheme_parameter_get_set("current-ps-setup", slot, argc, argv, SCHEME_PARAM_USE_CHECK, ps_setup_check,
                                  "ps-setup% instance", 0);
}

Scheme_Object *make_eventspace_prim(int, Scheme_Object **) { return (Scheme_Object *)make_eventspace(nullptr); }

Scheme_Object *eventspace_p(int, Scheme_Object **argv) { return scheme_bool(EVENTSPACEP(argv[0])); }

Scheme_Object *eventspace_shutdown_p(int argc, Scheme_Object **argv) {
  // Unlike eventspace?, this raises on any other value, since the cast in the next line holds for
  // eventspaces only.
  if (!EVENTSPACEP(argv[0])) scheme_raise_wrong_type("eventspace-shutdown?", "eventspace", 0, argc, argv);
  return scheme_bool(is_eventspace_shutdown((Eventspace *)argv[0]));
}

Scheme_Object *check_for_break_prim(int, Scheme_Object **) { return scheme_bool(check_for_break()); }

/* A semaphore: wait for it, then switch no threads until the region is
   left (by any other value); regions nest. */
Scheme_Object *in_atomic_region(int, Scheme_Object **argv) {
  if (SCHEME_SEMAP(argv[0])) {
    // The wait comes before thread switching is turned off. In the other order a thread waiting
    // for a semaphore held elsewhere would keep the holder from ever running to post it.
    scheme_wait_semaphore(argv[0], 0);
    scheme_begin_no_thread_switch();
  } else {
    // Each entry needs one exit of its own: after two entries, a single exit still leaves thread
    // switching off.
    scheme_end_no_thread_switch();
  }
  return scheme_void;
}

/* The wrappers of the current eventspace's shown top-level windows, in
   reverse order of its list. */
Scheme_Object *get_top_level_windows(int, Scheme_Object **) {
  Scheme_Object *windows = scheme_null;
  Eventspace *es = get_current_eventspace();
  // Without a current eventspace, or without a list of windows in it, the answer is the empty
  // list.
  if (!es || !es->top_level_windows) return windows;
  // Next moves this cursor forward on each call and answers null at the end. Each pair goes on the
  // front, so shown windows A, B, C come out as (C B A).
  int position = 0;
  while (nyChildNode *node = es->top_level_windows->Next(&position))
    if (node->IsShown()) windows = scheme_make_pair(bind_object_wrap((nyObject *)node->Data()), windows);
  return windows;
}

/* ------------------------------------------------ application handlers */

Scheme_Object *handler_prim(Scheme_Object **handler, const char *name, int arity, int argc, Scheme_Object **argv) {
  // With no argument the primitive reads the handler; with one it replaces it.
  if (!argc) return *handler;
  // The check comes before the store, so a procedure of the wrong arity raises an error and leaves
  // the old handler in place.
  scheme_check_procedure_arity(name, arity, 0, argc, argv);
  *handler = argv[0];
  return scheme_void;
}

// A file handler must accept one argument, a quit handler none; the defaults below have the same
// arities.
Scheme_Object *application_file_handler(int argc, Scheme_Object **argv) {
  return handler_prim(&runtime_state().file_handler, "application-file-handler", 1, argc, argv);
}

Scheme_Object *application_quit_handler(int argc, Scheme_Object **argv) {
  return handler_prim(&runtime_state().quit_handler, "application-quit-handler", 0, argc, argv);
}

// Does nothing with the file, but still refuses an argument that is not a string.
Scheme_Object *default_file_handler(int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[0])) scheme_raise_wrong_type("default-application-file-handler", "string", 0, argc, argv);
  return scheme_void;
}

Scheme_Object *default_quit_handler(int, Scheme_Object **) { return scheme_void; }

/* ------------------------------------------------- colours and fonts */

/* The message (string or #f, its text unused) and the parent (a window% or
   #f; the dialogs get no owner) of both dialogs. */
void check_message_and_parent(int argc, Scheme_Object **argv, const char *where) {
  // Both calls are made for their type errors alone, and the results are dropped. The tests on
  // argc are needed because both arguments are optional.
  if (argc > 0) bind_to_string_or_null(argv[0], where);
  if (argc > 1) bind_window_unwrap(argv[1], where, true);
}

Scheme_Object *get_color_from_user(int argc, Scheme_Object **argv) {
  const char *where = "get-color-from-user";
  check_message_and_parent(argc, argv, where);
  // Zeroed, so given stays false when no colour is passed or when #f is, for which the unwrap
  // answers null.
  ColourChoice in = {};
  if (argc > 2)
    if (nyColour *given = bind_color_unwrap(argv[2], where, true)) {
      in.given = true;
      given->Get(&in.red, &in.green, &in.blue);
    }
  // Looked up before the dialog opens, so a missing class is reported before the user has chosen
  // anything.
  Scheme_Object *colour = result_class("color%");
  ColourChoice out;
  // No choice from the user gives #f instead of a colour.
  if (!ask_user_colour(in, &out)) return scheme_false;
  Scheme_Object *rgb[3] = {scheme_make_integer(out.red), scheme_make_integer(out.green), scheme_make_integer(out.blue)};
  return scheme_make_object(colour, 3, rgb);
}

Scheme_Object *get_panel_background(int, Scheme_Object **) {
  Scheme_Object *colour = result_class("color%");
  // A COLORREF holds red in its lowest byte, then green, then blue. 0x00C8D0D4 therefore gives red
  // 212, green 208 and blue 200.
  COLORREF c = GetSysColor(COLOR_BTNFACE);
  Scheme_Object *rgb[3] = {scheme_make_integer(GetRValue(c)), scheme_make_integer(GetGValue(c)),
                           scheme_make_integer(GetBValue(c))};
  return scheme_make_object(colour, 3, rgb);
}

/* The symbol of a font's family, style or weight number. */
Scheme_Object *font_symbol(int code) {
  // One table serves families, styles and weights, so the codes must differ between the three
  // kinds; the first match wins.
  static const struct {
    int code;
    const char *name;
  } names[] = {{nyDEFAULT, "default"}, {nyDECORATIVE, "decorative"}, {nyROMAN, "roman"},   {nySCRIPT, "script"},
               {nySWISS, "swiss"},     {nyMODERN, "modern"},         {nySYSTEM, "system"}, {nySYMBOL, "symbol"},
               {nyNORMAL, "normal"},   {nyLIGHT, "light"},           {nyBOLD, "bold"},     {nyITALIC, "italic"},
               {nySLANT, "slant"}};
  for (auto &n : names)
    if (n.code == code) return scheme_intern_symbol(n.name);
  // A code outside the table becomes the symbol default, so the caller has a symbol to pass in any
  // case.
  return scheme_intern_symbol("default");
}

Scheme_Object *get_font_from_user(int argc, Scheme_Object **argv) {
  const char *where = "get-font-from-user";
  check_message_and_parent(argc, argv, where);
  // given stays null unless a font is passed, and that is how ask_user_font learns that there is
  // nothing to start from.
  FontChoice in = {}, *given = nullptr;
  if (argc > 2)
    if (nyFont *font = bind_font_unwrap(argv[2], where, true)) {
      in = {font->GetPointSize(), font->GetFamily(),          font->GetStyle(),
            font->GetWeight(),    font->GetUnderlined() != 0, ""};
      // The assignment above has zeroed the whole face array, and at most its size less one is
      // copied, so the text ends in NUL even when a long name is cut. A null face leaves it empty.
      if (const char *face = font->GetFace()) strncpy(in.face, face, sizeof in.face - 1);
      given = &in;
    }
  Scheme_Object *font_class = result_class("font%");
  FontChoice out;
  if (!ask_user_font(given, &out)) return scheme_false;
  Scheme_Object *args[6];
  // Counts the arguments really stored, since the face may be missing.
  int n = 0;
  args[n++] = scheme_make_integer(out.point_size);
  // An empty face is left out altogether and the later arguments move up: six arguments with a
  // face, five without. font% has to tell the two forms apart.
  if (out.face[0]) args[n++] = scheme_make_string(out.face);
  args[n++] = font_symbol(out.family);
  args[n++] = font_symbol(out.style);
  args[n++] = font_symbol(out.weight);
  args[n++] = scheme_bool(out.underlined);
  return scheme_make_object(font_class, n, args);
}

/* The faces as EnumFontFamiliesA gives them, each ending in NUL. The
   callback allocates nothing the collector knows, so no escape can leave
   through the enumeration's frames. */
struct FaceNames {
  // Memory from realloc, owned by get_face_list, which frees it. used counts the bytes filled,
  // room the bytes allocated.
  char *text;
  size_t used, room;
};

// Called once for each family. Answering 1 asks for the next one, 0 ends the enumeration.
int CALLBACK add_face(const LOGFONTA *lf, const TEXTMETRICA *, DWORD, LPARAM data) {
  FaceNames *faces = (FaceNames *)data;
  // Counts the closing NUL, which get_face_list later uses to find where names begin.
  size_t n = strlen(lf->lfFaceName) + 1;
  if (faces->used + n > faces->room) {
    // More than doubling keeps the number of copies small, and adding n makes the name fit
    // whatever its length. For "Arial" as the first name, n is 6 and room goes from 0 to 262.
    size_t room = 2 * faces->room + n + 256;
    char *grown = (char *)realloc(faces->text, room);
    // A failed realloc leaves the old block as it was, so the names gathered so far are still
    // listed and freed.
    if (!grown) return 0;
    faces->text = grown;
    faces->room = room;
  }
  memcpy(faces->text + faces->used, lf->lfFaceName, n);
  faces->used += n;
  return 1;
}

Scheme_Object *get_face_list(int, Scheme_Object **) {
  FaceNames faces = {nullptr, 0, 0};
  HDC screen = GetDC(nullptr);
  // The null family name asks for one font of each family on the screen device.
  EnumFontFamiliesA(screen, nullptr, add_face, (LPARAM)&faces);
  ReleaseDC(nullptr, screen);
  /* the names move into collector memory before any Scheme allocation */
  char *names = (char *)GC_alloc_ptrfree(faces.used + 1);
  // With no faces the text is still null, so the copy is skipped. The extra byte in the allocation
  // keeps its size above zero.
  if (faces.used) memcpy(names, faces.text, faces.used);
  // Freed before the strings and pairs are made, because an escape out of those allocations would
  // pass a later free by.
  free(faces.text);
  Scheme_Object *list = scheme_null;
  // Goes from the last name to the first, so that putting pairs on the front keeps the order of
  // the enumeration.
  for (size_t end = faces.used; end > 0;) {
    // end is just past a NUL and start begins on that NUL, then moves back to the first letter.
    // For "Arial" and "Tahoma", used is 13: the first turn gives start 6, "Tahoma", the second
    // start 0, "Arial", and the list is ("Arial" "Tahoma").
    size_t start = end - 1;
    while (start > 0 && names[start - 1]) start--;
    list = scheme_make_pair(scheme_make_string(names + start), list);
    end = start;
  }
  return list;
}

/* ------------------------------------------------------- sounds, paths */

/* An asynchronous sound plays in a thread of the system's own, which may
   still be starting when the program exits just after; a process that ends
   under a starting thread can crash. The exit stops the sound, which waits
   for that thread to end. */
void stop_sound_at_exit() { PlaySoundA(nullptr, nullptr, 0); }

Scheme_Object *play_sound(int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[0])) scheme_raise_wrong_type("play-sound", "string", 0, argc, argv);
  char *path = scheme_expand_filename(SCHEME_STR_VAL(argv[0]), SCHEME_STRLEN_VAL(argv[0]), "play-sound", nullptr);
  // Any value but #f asks for the sound to play in the background.
  bool async = !SCHEME_FALSEP(argv[1]);
  static bool stopped_at_exit;
  // Registered at the first asynchronous sound and once only. The flag is set just when atexit
  // succeeds, so after a failure the next such sound tries again.
  if (async && !stopped_at_exit) stopped_at_exit = atexit(stop_sound_at_exit) == 0;
  // SND_NODEFAULT keeps the system's default sound from playing when the file cannot be found.
  // With SND_SYNC the call returns after the sound has ended.
  DWORD flags = SND_FILENAME | SND_NODEFAULT | (async ? SND_ASYNC : SND_SYNC);
  return scheme_bool(PlaySoundA(path, nullptr, flags));
}

/* The home directory (HOMEDRIVE and HOMEPATH, when both are set and name a
   directory), else the executable's directory, joined with the file. */
Scheme_Object *find_graphical_system_path(int argc, Scheme_Object **argv) {
  // Set by one of the two branches below or not used at all, since the error in the last branch
  // escapes. Both names begin with a backslash, ready to be joined to a directory.
  const char *file = nullptr;
  if (argv[0] == scheme_intern_symbol("init-file"))
    file = "\\tolvinrc.ss";
  else if (argv[0] == scheme_intern_symbol("setup-file"))
    file = "\\tolvin.ini";
  else
    scheme_raise_wrong_type("find-graphical-system-path", "graphical path symbol", 0, argc, argv);
  std::string dir;
  char drive[MAX_PATH], path[MAX_PATH];
  // Starts as invalid, so that a home directory that was not even tried takes the same fallback as
  // one that does not exist.
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  DWORD nd = GetEnvironmentVariableA("HOMEDRIVE", drive, sizeof drive);
  DWORD np = GetEnvironmentVariableA("HOMEPATH", path, sizeof path);
  bool drive_set = nd < sizeof drive && (nd || GetLastError() != ERROR_ENVVAR_NOT_FOUND);
  // GetEnvironmentVariableA answers 0 for a variable that is unset or empty, and the size it needs
  // when the buffer is too small. Only a length between the two means that path holds the text.
  bool path_set = np > 0 && np < sizeof path;
  if (drive_set && path_set) {
    // "C:" and "\Users\me" give "C:\Users\me". The drive is taken by its length nd, which may be
    // 0.
    dir = std::string(drive, nd) + path;
    attributes = GetFileAttributesA(dir.c_str());
  }
  // The invalid value has all bits set, the directory bit too, so it must be tested by itself
  // before the bit is.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    const char *exe = nyTheApp && nyTheApp->argc > 0 ? nyTheApp->argv[0] : "";
    // Cuts the program's path at its last backslash: "C:\app\gui.exe" gives "C:\app". Without a
    // backslash, or with one only at the very start, the directory is left empty.
    const char *cut = strrchr(exe, '\\');
    dir = cut && cut > exe ? std::string(exe, cut - exe) : "";
  }
  // A directory that already ends in a separator, such as "C:\", would give two in a row, so the
  // file's own backslash is skipped. The test for empty comes first because back() is not defined
  // on an empty string.
  if (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) file++;
  return scheme_make_string((dir + file).c_str());
}

/* --------------------------------------------------- collecting blits */


Scheme_Object *register_collecting_blit(int argc, Scheme_Object **argv) {
  const char *where = "register-collecting-blit";
  // All arguments are converted before the blit is added, so an error in any of them leaves the
  // list unchanged.
  nyCanvas *canvas = bind_canvas_unwrap(argv[0], where, false);
  float x = (float)bind_to_double(argv[1], where);
  float y = (float)bind_to_double(argv[2], where);
  float width = (float)bind_to_nonnegative_double(argv[3], where);
  float height = (float)bind_to_nonnegative_double(argv[4], where);
  nyBitmap *first = bind_bitmap_unwrap(argv[5], where, false);
  nyBitmap *second = bind_bitmap_unwrap(argv[6], where, false);
  float extra[4] = {};
  // The table row allows 7 to 11 arguments, which keeps i - 7 within 0 to 3. Raising that limit
  // means enlarging extra here and in CollectingBlit.
  for (int i = 7; i < argc; i++) extra[i - 7] = (float)bind_to_double(argv[i], where);
  add_collecting_blit(canvas, x, y, width, height, extra, first, second);
  return scheme_void;
}

Scheme_Object *unregister_collecting_blit(int, Scheme_Object **argv) {
  // Takes away every blit of this canvas, however many were registered, and those of dead canvases
  // with them.
  drop_collecting_blits(bind_canvas_unwrap(argv[0], "unregister-collecting-blit", false));
  return scheme_void;
}

// Copies the bitmap straight to the window through GDI, without waiting for a paint event, since
// it is called from the collector's hooks.
void draw_blit(nyCanvas *canvas, const CollectingBlit *b, nyBitmap *bitmap) {
  HWND window = canvas->GetHWND();
  // A canvas without a window or a bitmap without a handle draws nothing; no error could be raised
  // from inside a collection.
  if (!window || !bitmap || !bitmap->GetHBITMAP()) return;
  HDC dc = GetDC(window);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap->GetHBITMAP());
  // Coordinates are truncated, so an x of 10.7 draws at 10. The copy starts at the bitmap's upper
  // left corner and covers width by height pixels.
  BitBlt(dc, (int)b->x, (int)b->y, (int)b->width, (int)b->height, source, 0, 0, SRCCOPY);
  // The bitmap must be out of the memory DC before that is deleted; while selected there, it could
  // not be selected into another DC.
  SelectObject(source, old);
  DeleteDC(source);
  ReleaseDC(window, dc);
}

/* -------------------------------------------------- the library's hooks */

Scheme_Object *shortcut_visible_in_label(int, Scheme_Object **) { return scheme_true; }

Scheme_Object *special_control_key(int, Scheme_Object **) { return scheme_void; }

Scheme_Object *double_or_none(float limit) {
  // Zero or a negative number means no limit: 120 becomes 120.0, while 0 and -1 both become the
  // symbol none. The symbol is there in time because set_editor_snip_maker stores it before it
  // hands the engine the maker.
  return limit > 0 ? scheme_make_double(limit) : runtime_state().none_symbol;
}

/* One maker's application and the check of its result. */
struct MakerCall {
  Scheme_Object *maker;
  int argc;
  Scheme_Object **argv;
  // Turns the Scheme result into its native object, or raises a type error that carries the text
  // in where.
  nyObject *(*unwrap)(Scheme_Object *v, const char *where);
  const char *where;
  // Filled by apply_maker, and null until the maker has returned a value of the right type.
  nyObject *made;
};

void apply_maker(void *data) {
  MakerCall *c = (MakerCall *)data;
  // The unwrap runs inside the same protected call as the maker. A result of the wrong type thus
  // escapes just as an error in the maker's own code would, and not through the engine's frames.
  c->made = c->unwrap(scheme_apply(c->maker, c->argc, c->argv), c->where);
}

/* Makers are reached from inside the editor engine, so they run as an
   unguarded override does: an escape goes to the Scheme call that drove
   the native code, or is reported at a native edge. Null when the maker
   escaped (the engine then makes its own object). */
nyObject *call_maker(Scheme_Object *maker, int argc, Scheme_Object **argv,
                     nyObject *(*unwrap)(Scheme_Object *v, const char *where), const char *where) {
  // While an earlier escape is still on its way out, no more Scheme code is started; the engine
  // gets null and makes its own object.
  if (bind_escape_pending()) return nullptr;
  MakerCall c = {maker, argc, argv, unwrap, where, nullptr};
  // made is read only when the run reports success. The record can sit on the stack because the
  // override has finished by then.
  return bind_run_override(apply_maker, &c, false) ? c.made : nullptr;
}

nyMediaSnip *scheme_editor_snip_maker(nyMediaBuffer *editor, bool with_border, int lm, int tm, int rm, int bm, int li,
                                      int ti, int ri, int bi, float min_w, float max_w, float min_h, float max_h) {
  // The arguments go in the order of this function's parameters, and the Scheme maker must accept
  // all 14. Only the last four can be a symbol instead of a number.
  Scheme_Object *args[14] = {bind_editor_wrap(editor), scheme_bool(with_border), scheme_make_integer(lm),
                             scheme_make_integer(tm),  scheme_make_integer(rm),  scheme_make_integer(bm),
                             scheme_make_integer(li),  scheme_make_integer(ti),  scheme_make_integer(ri),
                             scheme_make_integer(bi),  double_or_none(min_w),    double_or_none(max_w),
                             double_or_none(min_h),    double_or_none(max_h)};
  // The cast relies on unwrap_editor_snip, which has checked the type. A null result passes
  // through it unchanged. The text and pasteboard makers below work the same way.
  return (nyMediaSnip *)call_maker(runtime_state().editor_snip_maker, 14, args, unwrap_editor_snip,
                                   "editor-snip maker, extracting return value");
}

nyMediaBuffer *scheme_text_editor_maker() {
  return (nyMediaBuffer *)call_maker(runtime_state().text_editor_maker, 0, nullptr, unwrap_text,
                                     "text-editor maker, extracting return value");
}

nyMediaBuffer *scheme_pasteboard_maker() {
  return (nyMediaBuffer *)call_maker(runtime_state().pasteboard_editor_maker, 0, nullptr, unwrap_pasteboard,
                                     "pasteboard-editor maker, extracting return value");
}

// The procedure and the symbol are stored before the engine learns of the maker, so a call from
// the engine finds both in place. The other two setters keep the same order.
Scheme_Object *set_editor_snip_maker(int, Scheme_Object **argv) {
  runtime_state().editor_snip_maker = argv[0];
  runtime_state().none_symbol = scheme_intern_symbol("none");
  nySetEditorSnipMaker(scheme_editor_snip_maker);
  return scheme_void;
}

Scheme_Object *set_text_editor_maker(int, Scheme_Object **argv) {
  runtime_state().text_editor_maker = argv[0];
  nySetTextEditorMaker(scheme_text_editor_maker);
  return scheme_void;
}

Scheme_Object *set_pasteboard_editor_maker(int, Scheme_Object **argv) {
  runtime_state().pasteboard_editor_maker = argv[0];
  nySetPasteboardMaker(scheme_pasteboard_maker);
  return scheme_void;
}

Scheme_Object *set_menu_tester(int, Scheme_Object **argv) {
  // Storing the value is enough: install_gui_primitives has already bound apply_menu_tester, which
  // reads the state afresh on each call.
  runtime_state().menu_tester = argv[0];
  return scheme_void;
}

/* The frame or dialog box under a point of the screen, or #f. */
Scheme_Object *location_to_window(int, Scheme_Object **argv) {
  const char *where = "location->window";
  long x = bind_to_long(argv[0], where), y = bind_to_long(argv[1], where);
  // The point is in screen pixels. With no window there the search gives null, which the wrap
  // turns into #f.
  nyWindow *w = nyFindTopLevelWindowAt((int)x, (int)y);
  return bind_window_wrap(w);
}

/* The interpreter's primitive-table rows, installed in row order. */
template <int N>
void install_rows(const Scheme_Primitive_Def (&rows)[N], InstallTable *table) {
  // Each primitive is made with the one before it as second argument, null for the first row, so
  // the rows must be gone through in order. The chain starts again with each table.
  Scheme_Object *value = nullptr;
  for (const Scheme_Primitive_Def &row : rows) {
    value = scheme_make_table_primitive(&row, value);
    install_global(row.name, value, table);
  }
}

}  // namespace

// Done once, with the first install table, so a handler the program has set is not replaced later.
// Reading either parameter then answers a procedure from the start.
void install_default_application_handlers() {
  RuntimeState &state = runtime_state();
  state.file_handler = scheme_make_primitive_with_arity(default_file_handler, "default-application-file-handler", 1, 1);
  state.quit_handler = scheme_make_primitive_with_arity(default_quit_handler, "default-application-quit-handler", 0, 0);
}

void install_runtime_entries(InstallTable *t) {
  /* the parameters' slots are taken at start-up: the rows are made here */
  const RuntimeState &state = runtime_state();
  // The numbers after each function are its least and greatest argument counts. The primitives
  // rely on them: play_sound, for one, reads argv[0] and argv[1] without looking at argc.
  const Scheme_Primitive_Def before_key[] = {
      {"special-control-key", special_control_key, 1, 1},
      {"application-file-handler", application_file_handler, 0, 1},
      {"application-quit-handler", application_quit_handler, 0, 1},
      {"get-color-from-user", get_color_from_user, 0, 3},
      {"get-font-from-user", get_font_from_user, 0, 3},
      {"get-face-list", get_face_list, 0, 0},
      {"get-panel-background", get_panel_background, 0, 0},
      {"play-sound", play_sound, 2, 2},
      {"make-eventspace", make_eventspace_prim, 0, 0},
      SCHEME_PARAMETER_DEF("current-eventspace", current_eventspace_prim, (short)state.current_eventspace_slot),
      SCHEME_PARAMETER_DEF("event-dispatch-handler", event_dispatch_handler_prim,
                           (short)state.event_dispatch_handler_slot),
      {"eventspace?", eventspace_p, 1, 1},
      SCHEME_PARAMETER_DEF("current-ps-setup", current_ps_setup_prim, (short)state.current_ps_setup_slot),
      {"queue-callback", queue_callback, 1, 2},
  };
  const Scheme_Primitive_Def after_key[] = {
      {"check-for-break", check_for_break_prim, 0, 0},
      {"find-graphical-system-path", find_graphical_system_path, 1, 1},
      {"get-top-level-windows", get_top_level_windows, 0, 0},
      {"register-collecting-blit", register_collecting_blit, 7, 11},
      {"unregister-collecting-blit", unregister_collecting_blit, 1, 1},
      {"shortcut-visible-in-label?", shortcut_visible_in_label, 0, 1},
      {"eventspace-shutdown?", eventspace_shutdown_p, 1, 1},
      {"in-atomic-region", in_atomic_region, 1, 1},
      {"set-editor-snip-maker", set_editor_snip_maker, 1, 1},
      {"set-text-editor-maker", set_text_editor_maker, 1, 1},
      {"set-pasteboard-editor-maker", set_pasteboard_editor_maker, 1, 1},
      {"set-menu-tester", set_menu_tester, 1, 1},
      {"location->window", location_to_window, 2, 2},
  };
  install_rows(before_key, t);
  // This entry is a plain value and not a primitive, so it cannot be a row. The rows are split
  // into two tables to give it its place between them.
  install_global("middle-queue-key", state.middle_queue_key, t);
  install_rows(after_key, t);
}

void add_collecting_blit(nyCanvas *canvas, float x, float y, float width, float height, const float extra[4],
                         nyBitmap *first, nyBitmap *second) {
  RuntimeState &state = runtime_state();
  // Memory the collector scans, so the bitmaps and the next blit are kept alive through it. The
  // assignment below fills every field, with the present head of the list as next.
  CollectingBlit *b = (CollectingBlit *)scheme_malloc(sizeof(CollectingBlit));
  *b = {nullptr, x, y, width, height, {extra[0], extra[1], extra[2], extra[3]}, first, second, state.collecting_blits};
  // The collector does not look for pointers in this cell, so the address in it does not hold the
  // canvas.
  b->canvas = (nyCanvas **)GC_alloc_ptrfree(sizeof(nyCanvas *));
  *b->canvas = canvas;
  // Asks the collector to clear the cell once the canvas can no longer be reached.
  GC_general_register_disappearing_link((void **)b->canvas, canvas);
  state.collecting_blits = b;
  // A null canvas matches no live one, so this only sweeps out blits whose canvas has gone. The
  // new blit stays, as its cell is filled.
  drop_collecting_blits(nullptr);
}

// Removes the blits of the given canvas and those whose cell has been cleared, and answers how
// many are left.
int drop_collecting_blits(nyCanvas *canvas) {
  int left = 0;
  // p is the link that leads to the blit, either the head in the state or a next field, so
  // removing the first needs no special case. After a removal p stays where it is and already
  // leads to the next blit. With blits on canvases A, gone and B, dropping A leaves the one on B
  // and answers 1.
  for (CollectingBlit **p = &runtime_state().collecting_blits; *p;) {
    nyCanvas *c = *(*p)->canvas;
    if (!c || c == canvas) {
      *p = (*p)->next;
    } else {
      p = &(*p)->next;
      left++;
    }
  }
  return left;
}

void draw_collecting_blits(bool first) {
  // Goes from the newest blit to the oldest and passes over cleared cells. The list itself is not
  // changed during a collection; dead blits wait for drop_collecting_blits.
  for (CollectingBlit *b = runtime_state().collecting_blits; b; b = b->next)
    if (nyCanvas *canvas = *b->canvas) draw_blit(canvas, b, first ? b->first : b->second);
}

int apply_menu_tester(Scheme_Object *value) {
  Scheme_Object *tester = runtime_state().menu_tester;
  // Without a tester every value is accepted. With one, any result but #f counts as yes.
  return !tester || SCHEME_TRUEP(scheme_apply(tester, 1, &value));
}
