/* The GUI bootstrap: install table, primitive unit, compiled blocks, the
   namespace option tolvin and the collector hooks. */
#include "runtime/gui_bootstrap.h"

#include "runtime/gui_blocks.h"
#include "bindings/class_making.h"
#include "bindings/classes.h"
#include "bindings/install_table.h"
#include "runtime/eventspace.h"
#include "runtime/runtime_primitives.h"
#include "runtime/runtime_state.h"
#include "runtime/timer_class.h"

namespace {

// The order follows the enum LibraryProcedure: install_gui_unit stores the value of name i in
// library_procedures[i], and library_procedure reads with the enum as index. So "message-box", at
// index 3, must match LIB_MESSAGE_BOX. A new procedure needs its enum value and its name at the
// same position.
const char *const library_procedure_names[LIB_PROCEDURE_COUNT] = {"get-file", "put-file", "get-ps-setup-from-user",
                                                                  "message-box", "process"};

// The hooks found in place by install_collector_hooks. Either may be null, so both are tested
// before the call.
GC_hook_proc saved_start_hook, saved_end_hook;

// Called by the collector as a collection starts. The first bitmaps are drawn before the earlier
// hook runs, so they are on the screen during its work too.
void gc_start_hook() {
  draw_collecting_blits(true);
  if (saved_start_hook) saved_start_hook();
}

// Mirrors gc_start_hook: the earlier hook runs first and the second bitmaps are drawn last, so the
// two drawings enclose whatever the earlier hooks do.
void gc_end_hook() {
  if (saved_end_hook) saved_end_hook();
  draw_collecting_blits(false);
}

/* The set-ups of the native layer in their order: the 75 classes, each
   after its superclass, and three groups of global functions. A row
   without a function is a family the binding layer does not have yet. */
constexpr ClassSetup class_setups[] = {
    {"object%", nullptr, bind_object_setup},
    {"window%", "object%", bind_window_setup},
    {"frame%", "window%", bind_frame_setup},
    {"color%", "object%", bind_color_setup},
    {"color-database%", "object%", bind_color_database_setup},
    {"point%", "object%", bind_point_setup},
    {"brush%", "object%", bind_brush_setup},
    {"brush-list%", "object%", bind_brush_list_setup},
    {"pen%", "object%", bind_pen_setup},
    {"pen-list%", "object%", bind_pen_list_setup},
    {"bitmap%", "object%", bind_bitmap_setup},
    {"cursor%", "object%", bind_cursor_setup},
    {"region%", "object%", bind_region_setup},
    {"font%", "object%", bind_font_setup},
    {"font-list%", "object%", bind_font_list_setup},
    {"font-name-directory%", "object%", bind_font_name_directory_setup},
    {"item%", "window%", bind_item_setup},
    {"message%", "item%", bind_message_setup},
    {"button%", "item%", bind_button_setup},
    {"radio-box%", "item%", bind_radio_box_setup},
    {"check-box%", "item%", bind_check_box_setup},
    {"list-box%", "item%", bind_list_box_setup},
    {"choice%", "item%", bind_choice_setup},
    {"slider%", "item%", bind_slider_setup},
    {"gauge%", "item%", bind_gauge_setup},
    {"menu%", "object%", bind_menu_setup},
    {"menu-bar%", "object%", bind_menu_bar_setup},
    {"menu-item%", "object%", bind_menu_item_setup},
    {"event%", "object%", bind_event_setup},
    {"control-event%", "event%", bind_control_event_setup},
    {"popup-event%", "control-event%", bind_popup_event_setup},
    {"scroll-event%", "event%", bind_scroll_event_setup},
    {"key-event%", "event%", bind_key_event_setup},
    {"mouse-event%", "event%", bind_mouse_event_setup},
    {"dc%", "object%", bind_dc_setup},
    {"bitmap-dc%", "dc%", bind_bitmap_dc_setup},
    {"post-script-dc%", "dc%", bind_post_script_dc_setup},
    {"printer-dc%", "dc%", bind_printer_dc_setup},
    {"canvas%", "window%", bind_canvas_setup},
    {"panel%", "window%", bind_panel_setup},
    {"dialog%", "window%", bind_dialog_setup},
    {"editor-globals", nullptr, bind_editor_globals_setup},  // the editor's global functions
    {"editor-canvas%", "canvas%", bind_editor_canvas_setup},
    {"editor%", "object%", bind_editor_setup},
    {"text%", "editor%", bind_text_setup},
    {"pasteboard%", "editor%", bind_pasteboard_setup},
    {"snip-class%", "object%", bind_snip_class_setup},
    {"snip-class-list%", "object%", bind_snip_class_list_setup},
    {"snip%", "object%", bind_snip_setup},
    {"string-snip%", "snip%", bind_string_snip_setup},
    {"tab-snip%", "string-snip%", bind_tab_snip_setup},
    {"image-snip%", "snip%", bind_image_snip_setup},
    {"editor-snip%", "snip%", bind_editor_snip_setup},
    {"snip-admin%", "object%", bind_snip_admin_setup},
    {"editor-admin%", "object%", bind_editor_admin_setup},
    {"editor-snip-editor-admin%", "editor-admin%", bind_editor_snip_editor_admin_setup},
    {"editor-data%", "object%", bind_editor_data_setup},
    {"editor-data-class%", "object%", bind_editor_data_class_setup},
    {"editor-data-class-list%", "object%", bind_editor_data_class_list_setup},
    {"keymap%", "object%", bind_keymap_setup},
    {"editor-stream-in-base%", "object%", bind_editor_stream_in_base_setup},
    {"editor-stream-out-base%", "object%", bind_editor_stream_out_base_setup},
    {"editor-stream-in-string-base%", "editor-stream-in-base%", bind_editor_stream_in_string_base_setup},
    {"editor-stream-out-string-base%", "editor-stream-out-base%", bind_editor_stream_out_string_base_setup},
    {"editor-stream-in%", "object%", bind_editor_stream_in_setup},
    {"editor-stream-out%", "object%", bind_editor_stream_out_setup},
    {"editor-wordbreak-map%", "object%", bind_editor_wordbreak_map_setup},
    {"add-color%", "object%", bind_add_color_setup},
    {"mult-color%", "object%", bind_mult_color_setup},
    {"style-delta%", "object%", bind_style_delta_setup},
    {"style%", "object%", bind_style_setup},
    {"style-list%", "object%", bind_style_list_setup},
    {"timer%", "object%", bind_timer_setup},
    {"clipboard%", "object%", bind_clipboard_setup},
    {"clipboard-client%", "object%", bind_clipboard_client_setup},
    {"ps-setup%", "object%", bind_ps_setup_setup},
    {"gui-globals", nullptr, bind_misc_globals_setup},             // the global GUI functions
    {"menu-item-globals", nullptr, bind_menu_item_globals_setup},  // the global function of menu items
};
// Taken from the table itself, so a new row needs no count changed. The assertion below then stops
// the build when, for example, "tab-snip%" is moved above "string-snip%".
constexpr int class_setup_count = sizeof class_setups / sizeof class_setups[0];
static_assert(superclasses_come_first(class_setups, class_setup_count), "a class is set up before its superclass");

/* The primitive unit's initialisation: each export's cell receives the
   entry of the same index, from the last to the first. */
Scheme_Object *init_primitive_unit(Scheme_Unit *unit, Scheme_Object **cells, int) {
  // The data field is the table that make_primitive_unit stored there under a cast.
  InstallTable *table = (InstallTable *)unit->data;
  // The cells of imports come before those of exports, hence the offset, which is 0 for this unit.
  // A table of 3 entries fills cells 2, 1, 0. The table must not grow between the making of the
  // unit and this run: the loop goes by table->count, while the exports were fixed by the count at
  // making time.
  for (int i = table->count; i-- > 0;) *(Scheme_Object **)cells[unit->num_imports + i] = table->values[i];
  return scheme_void;
}

// Wraps the filled table as a unit without imports whose exports are the installed names. Just the
// names are read here; the values are read when the unit runs.
Scheme_Object *make_primitive_unit(InstallTable *table) {
  Scheme_Unit *unit = MALLOC_ONE(Scheme_Unit);
  unit->so.type = scheme_unit_type;
  unit->num_imports = 0;
  // The count is narrowed to a short, so the table can hold at most 32767 entries.
  unit->num_exports = (short)table->count;
  // An empty table still gets one slot, so that the allocation is not asked for zero elements.
  unit->exports = MALLOC_N(Scheme_Object *, table->count ? table->count : 1);
  // Export i is name i, the same index init_primitive_unit uses for the values. The names are
  // interned because symbols are compared by identity.
  for (int i = 0; i < table->count; i++) unit->exports[i] = scheme_intern_symbol(table->names[i]);
  unit->run = init_primitive_unit;
  // The unit holds the table itself, not a copy of it.
  unit->data = (Scheme_Object *)table;
  return (Scheme_Object *)unit;
}

/* Makes the namespace current; answers the one it replaced. */
Scheme_Object *enter_namespace(Scheme_Object *env) {
  // The old namespace is read before it is replaced. Callers pass it back to this function when
  // they are done.
  Scheme_Object *saved = scheme_get_param(scheme_current_config(), MZCONFIG_ENV);
  scheme_set_param(scheme_current_config(), MZCONFIG_ENV, env);
  return saved;
}

/* The namespace option and the default handlers come with the first
   install table only. */
void install_gui_primitives(InstallTable *table, bool first) {
  // The flag is up for the whole native set-up and down again before setup_gui_unit evaluates a
  // compiled block, so the library's own definitions are not made under it.
  scheme_defining_primitives = 1;
  if (first) {
    // Gives install_gui_unit to the interpreter as the function that fills a namespace made with
    // the option.
    scheme_add_namespace_option(scheme_intern_symbol("tolvin"), install_gui_unit);
    install_default_application_handlers();
  }
  // The runtime's entries come first in the table, then those of the classes in row order. This is
  // also the order of the unit's exports.
  install_runtime_entries(table);
  // Lets the binding layer reach the tester that set-menu-tester puts in the runtime state.
  bind_set_menu_tester(apply_menu_tester);
  for (const ClassSetup &c : class_setups)
    if (c.setup) c.setup(table);
  scheme_defining_primitives = 0;
}

}  // namespace

InstallTable *gui_install_table() { return runtime_state().install_table; }

// Null until the first install_gui_unit has looked the procedures up. LIB_PROCEDURE_COUNT is the
// size of the array and no valid argument.
Scheme_Object *library_procedure(LibraryProcedure which) { return runtime_state().library_procedures[which]; }

void setup_gui_unit(Scheme_Env *env) {
  RuntimeState &state = runtime_state();
  // Must be read before the next line stores the new table, since a null table is the sign of the
  // first run.
  bool first = !state.install_table;
  // Stored before it is filled, so gui_install_table answers this table from here on.
  state.install_table = make_install_table();
  bind_init(env);
  install_gui_primitives(state.install_table, first);
  // Made after every set-up has run, because the export list is fixed at this point.
  Scheme_Object *primitives = make_primitive_unit(state.install_table);
  Scheme_Object *saved = enter_namespace((Scheme_Object *)env);
  // Both blocks are evaluated with env as the current namespace, so tolvin^ is defined where
  // install_gui_unit looks it up below.
  scheme_eval_compiled_bytes(tolvin_signature_block.bytes, tolvin_signature_block.size);
  Scheme_Object *library = scheme_eval_compiled_bytes(tolvin_library_block.bytes, tolvin_library_block.size);
  // The library is applied once to the unit, and the installer it answers is kept. Later
  // namespaces apply that same installer, so they share one set of classes and procedures.
  state.installer = scheme_apply(library, 1, &primitives);
  enter_namespace(saved);
  // The first namespace gets its names the same way as later ones; this call also fills the
  // signature and the library procedures in the state.
  install_gui_unit(env);
  install_collector_hooks();
}

void install_collector_hooks() {
  /* once: chained to themselves, the hooks would call themselves for ever */
  if (GC_collect_start_hook != gc_start_hook) {
    // Saved before the pointer is replaced, so the earlier hook stays reachable. Start and end are
    // tested apart, as one may be in place without the other.
    saved_start_hook = GC_collect_start_hook;
    GC_collect_start_hook = gc_start_hook;
  }
  if (GC_collect_end_hook != gc_end_hook) {
    saved_end_hook = GC_collect_end_hook;
    GC_collect_end_hook = gc_end_hook;
  }
}

// Needs the installer, so setup_gui_unit must have run as far as storing it. The installer takes
// no arguments and defines its names in whichever namespace is current.
void install_gui_unit(Scheme_Env *env) {
  Scheme_Object *saved = enter_namespace((Scheme_Object *)env);
  scheme_apply(runtime_state().installer, 0, nullptr);
  enter_namespace(saved);
  Scheme_Object *name = scheme_intern_symbol("tolvin^");
  RuntimeState &state = runtime_state();
  if (!state.signature) {
    // On the first call env is the namespace in which the signature block was evaluated, so the
    // value is found there and kept.
    state.signature = scheme_lookup_global(name, env);
    for (int i = 0; i < LIB_PROCEDURE_COUNT; i++)
      state.library_procedures[i] = scheme_lookup_global(scheme_intern_symbol(library_procedure_names[i]), env);
  } else {
    // The signature block was not evaluated in a later namespace, so the kept value is bound there
    // under the same name.
    scheme_add_global_symbol(name, state.signature, env);
  }
}

void raise_error_text(const char *text) {
  // The text goes in as an argument, not as the format, so a percent sign in it is printed as it
  // stands.
  scheme_raise_error("%s", text);
  // scheme_raise_error leaves by an escape. This tells the compiler so, which the [[noreturn]]
  // declaration depends on.
  __builtin_unreachable();
}
