/* The runtime's own Scheme names, installed in the install table in their
   fixed order: eventspaces and their parameters, callbacks, the colour and
   font dialogs, the face list, sounds, the graphical system paths, the
   collecting blits and the hooks through which the class library hands
   procedures to native code. */
#ifndef RUNTIME_RUNTIME_PRIMITIVES_H
#define RUNTIME_RUNTIME_PRIMITIVES_H

#include "scheme.h"

struct InstallTable;
class nyBitmap;
class nyCanvas;

/* The primitives default-application-file-handler and
   default-application-quit-handler become the current handlers. */
void install_default_application_handlers();
/* The 28 runtime entries, in their order. */
void install_runtime_entries(InstallTable *table);

/* The class library's menu tester applied to the value: false only when
   it answers #f (true while no tester is set). */
int apply_menu_tester(Scheme_Object *value);

/* Collecting blits: while its canvas lives, a blit draws its first bitmap
   into the canvas at the start of every collection and its second at the
   end, at (x, y) with its width and height, from the bitmaps' top-left
   corner. The canvas is held weakly. */
void add_collecting_blit(nyCanvas *canvas, float x, float y, float width, float height, const float extra[4],
                         nyBitmap *first, nyBitmap *second);
/* Drops the canvas's blits (none for null) and those whose canvas is gone;
   answers how many are left. */
int drop_collecting_blits(nyCanvas *canvas);

/* Draws every collecting blit whose canvas still lives: with its first
   bitmap at the start of a collection, its second at the end. Allocates
   nothing. */
void draw_collecting_blits(bool first);

#endif
