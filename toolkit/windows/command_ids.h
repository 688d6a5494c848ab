// Command ids of menu entries and control ids of items: drawn at random
// from a range of their own, each live id handed out once, and the tables
// from ids and control handles back to their owners.
#ifndef TOOLKIT_WINDOWS_COMMAND_IDS_H
#define TOOLKIT_WINDOWS_COMMAND_IDS_H

class nyIntMap;

// The id range. Its floor lies above 0 (separators and submenus), the
// dialog answers IDOK .. IDHELP (1 .. 9), the MDI window-menu commands
// (4001 .. 4004) and the MDI child ids (4100 on, one per child); its top
// keeps ids positive as signed 16-bit numbers.
const int kFirstCommandId = 16384;
const int kLastCommandId = 32767;

// Menu command id -> nyMenu; control id -> nyItem; control handle ->
// nyItem. Made on first use; registered roots.
nyIntMap *nyMenuIdTable();
nyIntMap *nyControlIdTable();
nyIntMap *nyControlTable();

// Draws an id that neither id table holds and enters it in `table` for
// `owner`. 0 when the whole range is in use.
int nyNewCommandId(nyIntMap *table, void *owner);
// Removes a live id from its table (0 is ignored).
void nyReleaseCommandId(nyIntMap *table, int id);

#endif
