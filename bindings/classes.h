/* The set-ups, wraps, unwraps and type checks of the binding classes, in
   the order the bootstrap runs the set-ups. */
#ifndef BINDINGS_CLASSES_H
#define BINDINGS_CLASSES_H

#include "bindings/install_table.h"
#include "scheme.h"

class nyColorDatabase;
class nyFont;
class nyFontList;
class nyColour;
class nyKeymap;
class nyMediaBuffer;
class nyMediaCanvas;
class nyMediaAdmin;
class nyMediaSnipMediaAdmin;
class nySnipAdmin;
class nyMediaSnip;
class nySnip;
class nySnipClass;
class nySnipClassList;
class nyMediaEdit;
class nyWordbreakMap;
class nyTextSnip;
class nyTabSnip;
class nyImageSnip;
class nyBufferData;
class nyBufferDataClass;
class nyBufferDataClassList;
class nyMediaPasteboard;
class nyAddColor;
class nyMultColor;
class nyStyle;
class nyStyleDelta;
class nyStyleList;
class nyEditorStreamIn;
class nyEditorStreamInBase;
class nyEditorStreamInStringBase;
class nyEditorStreamOut;
class nyEditorStreamOutBase;
class nyEditorStreamOutStringBase;
class nyObject;
class nyPoint;
class nyPen;
class nyPenList;
class nyBrush;
class nyBrushList;
class nyBitmap;
class nyDC;
class nyMemoryDC;
class nyRegion;
class nyPsSetup;
class nyCursor;
class nyFontNameDirectory;
class nyPostScriptDC;
class nyPrinterDC;
class nyClipboard;
class nyClipboardClient;
class nyEvent;
class nyCommandEvent;
class nyPopupEvent;
class nyScrollEvent;
class nyKeyEvent;
class nyMouseEvent;
class nyWindow;
class nyMenu;
class nyMenuBar;
class nyMenuItem;
class nyFrame;
class nyPanel;
class nyCanvas;
class nyItem;
class nyButton;
class nyCheckBox;
class nyMessage;
class nySlider;
class nyDialogBox;
class nyRangeGauge;
class nyChoice;
class nyListBox;
class nyRadioBox;

#define BIND_DECLARE_FAMILY(stem, Native)                                           \
  void bind_##stem##_setup(InstallTable *table);                                    \
  Scheme_Object *bind_##stem##_wrap(nyObject *native);                              \
  Native *bind_##stem##_unwrap(Scheme_Object *v, const char *where, bool or_false); \
  bool bind_##stem##_type_check(Scheme_Object *v, const char *where, bool or_false);

BIND_DECLARE_FAMILY(object, nyObject)
BIND_DECLARE_FAMILY(point, nyPoint)
BIND_DECLARE_FAMILY(color, nyColour)
BIND_DECLARE_FAMILY(color_database, nyColorDatabase)
BIND_DECLARE_FAMILY(font, nyFont)
BIND_DECLARE_FAMILY(font_list, nyFontList)
BIND_DECLARE_FAMILY(brush, nyBrush)
BIND_DECLARE_FAMILY(brush_list, nyBrushList)
BIND_DECLARE_FAMILY(pen, nyPen)
BIND_DECLARE_FAMILY(pen_list, nyPenList)
BIND_DECLARE_FAMILY(bitmap, nyBitmap)
BIND_DECLARE_FAMILY(region, nyRegion)
BIND_DECLARE_FAMILY(dc, nyDC)
BIND_DECLARE_FAMILY(bitmap_dc, nyMemoryDC)
BIND_DECLARE_FAMILY(post_script_dc, nyPostScriptDC)
BIND_DECLARE_FAMILY(printer_dc, nyPrinterDC)
BIND_DECLARE_FAMILY(ps_setup, nyPsSetup)
BIND_DECLARE_FAMILY(cursor, nyCursor)
BIND_DECLARE_FAMILY(font_name_directory, nyFontNameDirectory)
BIND_DECLARE_FAMILY(clipboard, nyClipboard)
BIND_DECLARE_FAMILY(clipboard_client, nyClipboardClient)
BIND_DECLARE_FAMILY(editor, nyMediaBuffer)
BIND_DECLARE_FAMILY(text, nyMediaEdit)
/* How many clickback and word-break procedures a text% keeps; -1 for an
   editor that is not a text% made by Scheme. */
int bind_text_kept_procedures(nyMediaEdit *e);
BIND_DECLARE_FAMILY(pasteboard, nyMediaPasteboard)
BIND_DECLARE_FAMILY(keymap, nyKeymap)
BIND_DECLARE_FAMILY(snip, nySnip)
BIND_DECLARE_FAMILY(string_snip, nyTextSnip)
BIND_DECLARE_FAMILY(tab_snip, nyTabSnip)
BIND_DECLARE_FAMILY(image_snip, nyImageSnip)
BIND_DECLARE_FAMILY(snip_class, nySnipClass)
BIND_DECLARE_FAMILY(snip_class_list, nySnipClassList)
BIND_DECLARE_FAMILY(mult_color, nyMultColor)
BIND_DECLARE_FAMILY(add_color, nyAddColor)
BIND_DECLARE_FAMILY(style_delta, nyStyleDelta)
BIND_DECLARE_FAMILY(style, nyStyle)
BIND_DECLARE_FAMILY(style_list, nyStyleList)
BIND_DECLARE_FAMILY(editor_stream_in_base, nyEditorStreamInBase)
BIND_DECLARE_FAMILY(editor_stream_out_base, nyEditorStreamOutBase)
BIND_DECLARE_FAMILY(editor_stream_in_string_base, nyEditorStreamInStringBase)
BIND_DECLARE_FAMILY(editor_stream_out_string_base, nyEditorStreamOutStringBase)
BIND_DECLARE_FAMILY(editor_stream_in, nyEditorStreamIn)
BIND_DECLARE_FAMILY(editor_stream_out, nyEditorStreamOut)
BIND_DECLARE_FAMILY(editor_wordbreak_map, nyWordbreakMap)
BIND_DECLARE_FAMILY(editor_data_class, nyBufferDataClass)
BIND_DECLARE_FAMILY(editor_data_class_list, nyBufferDataClassList)
BIND_DECLARE_FAMILY(editor_data, nyBufferData)
BIND_DECLARE_FAMILY(editor_canvas, nyMediaCanvas)
BIND_DECLARE_FAMILY(editor_admin, nyMediaAdmin)
BIND_DECLARE_FAMILY(editor_snip_editor_admin, nyMediaSnipMediaAdmin)
BIND_DECLARE_FAMILY(snip_admin, nySnipAdmin)
BIND_DECLARE_FAMILY(editor_snip, nyMediaSnip)

/* The class library's menu tester, which the admins' popup-menu methods
   apply to their menu: nonzero when the value is a popup menu. Until one
   is installed every value passes. */
void bind_set_menu_tester(int (*tester)(Scheme_Object *menu));

/* The editor library's global functions. */
void bind_editor_globals_setup(InstallTable *table);
BIND_DECLARE_FAMILY(event, nyEvent)
BIND_DECLARE_FAMILY(control_event, nyCommandEvent)
BIND_DECLARE_FAMILY(popup_event, nyPopupEvent)
BIND_DECLARE_FAMILY(scroll_event, nyScrollEvent)
BIND_DECLARE_FAMILY(key_event, nyKeyEvent)
BIND_DECLARE_FAMILY(mouse_event, nyMouseEvent)
BIND_DECLARE_FAMILY(window, nyWindow)
BIND_DECLARE_FAMILY(menu, nyMenu)
BIND_DECLARE_FAMILY(menu_bar, nyMenuBar)
BIND_DECLARE_FAMILY(menu_item, nyMenuItem)
BIND_DECLARE_FAMILY(frame, nyFrame)
BIND_DECLARE_FAMILY(panel, nyPanel)
BIND_DECLARE_FAMILY(canvas, nyCanvas)
BIND_DECLARE_FAMILY(item, nyItem)
BIND_DECLARE_FAMILY(button, nyButton)
BIND_DECLARE_FAMILY(check_box, nyCheckBox)
BIND_DECLARE_FAMILY(message, nyMessage)
BIND_DECLARE_FAMILY(slider, nySlider)
BIND_DECLARE_FAMILY(dialog, nyDialogBox)
BIND_DECLARE_FAMILY(gauge, nyRangeGauge)
BIND_DECLARE_FAMILY(choice, nyChoice)
BIND_DECLARE_FAMILY(list_box, nyListBox)
BIND_DECLARE_FAMILY(radio_box, nyRadioBox)

/* The global GUI functions: yield, the busy cursor, the display, the
   settings file, the file selector, the bell, plain labels. */
void bind_misc_globals_setup(InstallTable *table);

/* "id-to-menu-item": the menu item of a live id, else #f. */
void bind_menu_item_globals_setup(InstallTable *table);

/* The lock check of colours, pens and brushes: a nonzero lock count raises
   "<where>: this <kind>% object is locked (in use by a dc<%> object or in a
   list of <kind> constants)". */
void bind_check_unlocked(int lock_count, const char *kind, const char *where);

#endif
