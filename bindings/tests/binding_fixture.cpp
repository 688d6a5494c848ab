/* The shared environment of the binding tests. */
#include "bindings/tests/binding_fixture.h"

#include "bindings/class_making.h"
#include "bindings/classes.h"
#include "bindings/tests/thing_class.h"
#include "toolkit/draw/stock.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/frame.h"

namespace binding_test {

namespace {

// Sets up one Scheme environment for the whole test program and evaluates texts in it. The first
// call of env builds the install table, runs the class setups and defines the results as globals;
// later calls find the table and skip this. The other helpers go through env, so a test needs no
// setup call of its own. Definitions made by one test stay visible to the next.
InstallTable *the_table;

/* The runtime's services are the stand-in's, installed by main. */
void install_classes() {
  // Registered before it is filled, because main tells the collector to look at registered statics
  // only.
  GC_add_root(the_table);
  the_table = make_install_table();
  bind_init(test_support::env());
  // object% is set up ahead of the classes that derive from it.
  bind_object_setup(the_table);
  bind_point_setup(the_table);
  nyInitFontNameDirectory();
  nyInitColourDatabase();
  nyInitStockObjects();
  bind_color_setup(the_table);
  bind_color_database_setup(the_table);
  bind_font_setup(the_table);
  bind_font_list_setup(the_table);
  bind_bitmap_setup(the_table);
  bind_dc_setup(the_table);
  bind_bitmap_dc_setup(the_table);
  bind_mult_color_setup(the_table);
  bind_add_color_setup(the_table);
  bind_style_delta_setup(the_table);
  bind_style_setup(the_table);
  bind_style_list_setup(the_table);
  bind_editor_globals_setup(the_table);
  bind_editor_setup(the_table);
  bind_text_setup(the_table);
  bind_pasteboard_setup(the_table);
  bind_keymap_setup(the_table);
  bind_snip_class_setup(the_table);
  bind_snip_class_list_setup(the_table);
  bind_snip_setup(the_table);
  bind_string_snip_setup(the_table);
  bind_tab_snip_setup(the_table);
  bind_image_snip_setup(the_table);
  bind_editor_snip_setup(the_table);
  bind_snip_admin_setup(the_table);
  bind_editor_admin_setup(the_table);
  bind_editor_snip_editor_admin_setup(the_table);
  bind_editor_stream_in_base_setup(the_table);
  bind_editor_stream_out_base_setup(the_table);
  bind_editor_stream_in_string_base_setup(the_table);
  bind_editor_stream_out_string_base_setup(the_table);
  bind_editor_stream_in_setup(the_table);
  bind_editor_stream_out_setup(the_table);
  bind_editor_wordbreak_map_setup(the_table);
  bind_editor_data_class_setup(the_table);
  bind_editor_data_class_list_setup(the_table);
  bind_editor_data_setup(the_table);
  bind_event_setup(the_table);
  bind_control_event_setup(the_table);
  bind_popup_event_setup(the_table);
  bind_scroll_event_setup(the_table);
  bind_key_event_setup(the_table);
  bind_mouse_event_setup(the_table);
  bind_window_setup(the_table);
  bind_frame_setup(the_table);
  bind_panel_setup(the_table);
  bind_canvas_setup(the_table);
  bind_editor_canvas_setup(the_table);
  bind_item_setup(the_table);
  bind_button_setup(the_table);
  bind_check_box_setup(the_table);
  bind_message_setup(the_table);
  bind_slider_setup(the_table);
  bind_gauge_setup(the_table);
  bind_choice_setup(the_table);
  bind_list_box_setup(the_table);
  bind_radio_box_setup(the_table);
  bind_dialog_setup(the_table);
  bind_menu_setup(the_table);
  bind_menu_bar_setup(the_table);
  bind_menu_item_setup(the_table);
  bind_menu_item_globals_setup(the_table);
  bind_cursor_setup(the_table);
  bind_misc_globals_setup(the_table);
  bind_thing_setup(the_table);
  // The setups only fill the table; this loop makes its entries visible to Scheme code under their
  // names.
  for (int i = 0; i < the_table->count; i++)
    scheme_add_global(the_table->names[i], the_table->values[i], test_support::env());
  // Comes after the loop, when the classes already exist as globals.
  install_thing_helpers(test_support::env());
}

}  // namespace

Scheme_Env *env() {
  // The table pointer doubles as the mark that installation has happened.
  if (!the_table) install_classes();
  return test_support::env();
}

InstallTable *table() {
  // Called for its effect: without it the table could still be null.
  env();
  return the_table;
}

std::string eval(const char *text) {
  env();
  return test_support::eval_text(text);
}

void expect_cases(const TextCase *cases, size_t count) {
  // The case text is added to a failure, since the row number alone would not tell which one
  // broke.
  for (size_t i = 0; i < count; i++) EXPECT_EQ(eval(cases[i].text), cases[i].expected) << cases[i].text;
}

// The old top window is saved before anything is evaluated, so the destructor can put it back.
ClipboardWindow::ClipboardWindow() : previous(nyTheApp->GetTopWindow()) {
  eval("(define clipboard-frame (make-object frame% #f \"clipboard\"))");
  Scheme_Object *frame = scheme_lookup_global(scheme_intern_symbol("clipboard-frame"), env());
  EXPECT_NE(frame, nullptr);
  // A failed expectation doesn't stop the constructor, so the null test is still needed before
  // unwrapping.
  if (frame) nyTheApp->SetTopWindow(bind_frame_unwrap(frame, "clipboard window", false));
}

ClipboardWindow::~ClipboardWindow() { nyTheApp->SetTopWindow(previous); }

}  // namespace binding_test
