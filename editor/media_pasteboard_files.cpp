/* The pasteboard's files: reading and writing its snips with their
   locations through editor streams, and loading, inserting and saving
   whole files in the editor file format, asking for a name through the
   file selector when there is none. */
#include <windows.h>

#include <cstring>
#include <string>

#include "editor/buffer_stream.h"
#include "editor/editor_stream.h"
#include "editor/media_pasteboard.h"
#include "editor/snip.h"
#include "editor/snip_admin.h"
#include "editor/style_list.h"
#include "gc.h"
#include "toolkit/draw/file_replacement.h"
#include "toolkit/draw/image_files.h"
#include "toolkit/draw/list.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/busy_cursor.h"
#include "toolkit/draw/string_utils.h"

namespace {

const int kFormatCopy = 5;  // saving a copy: the name and modified flag stay

bool is_directory(const char *name) {
  DWORD a = GetFileAttributesA(name);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

/* The given name, else the editor's own unless it is temporary; an empty
   name, or none, asks through the open or save dialog ("" when cancelled). */
std::string chosen_name(nyMediaBuffer *b, const char *name, bool saving) {
  bool temporary = false;
  const char *own = b->GetFilename(&temporary);
  if (!name && own && !temporary) name = own;
  if (name && *name) return name;
  bool known = own && *own;
  char *directory = known ? nyPathOnly(own) : nullptr;
  char *answer = saving ? b->PutFile(directory, known ? nyFileNameFromPath(own) : nullptr) : b->GetFile(directory);
  return answer ? answer : "";
}

/* The snips a pasteboard held, front to back, where they lay and whether
   they were selected: what a failed load puts back. */
struct HeldSnips {
  nyList *snips = new nyList();
  float *places = nullptr;  // x and y of each
  char *selected = nullptr;
};

HeldSnips hold_snips(nyMediaPasteboard *p) {
  HeldSnips held;
  int n = p->NumberOfSnips();
  held.places = static_cast<float *>(GC_alloc_ptrfree(2 * n * sizeof(float) + 1));
  held.selected = static_cast<char *>(GC_alloc_ptrfree(n + 1));
  int i = 0;
  for (nySnip *s = p->first_snip; s && i < n; s = s->next, i++) {
    held.snips->Append(s);
    p->GetSnipLocation(s, &held.places[2 * i], &held.places[2 * i + 1], false);
    held.selected[i] = p->IsSelected(s);
  }
  return held;
}

/* Puts the held snips back in their order and places, the selected ones
   selected; a snip that a hook gave to another editor meanwhile stays
   there. */
void put_back(nyMediaPasteboard *p, const HeldSnips &held) {
  int i = 0;
  for (nyNode *n = held.snips->First(); n; n = n->Next(), i++)
    p->Insert(static_cast<nySnip *>(n->Data()), nullptr, held.places[2 * i], held.places[2 * i + 1]);
  i = 0;
  for (nyNode *n = held.snips->First(); n; n = n->Next(), i++) {
    nySnip *s = static_cast<nySnip *>(n->Data());
    if (held.selected[i] && p->LocationOf(s)) p->AddSelected(s);
  }
}

}  // namespace

/* Behind all snips, so that the file's stacking order holds; a paste
   puts them in front of the snips that were there. */
bool nyMediaPasteboard::ReadInsert(nySnip *snip) {
  if (pasting) {
    Insert(snip, paste_front, paste_x, paste_y);
    return true;
  }
  float x, y;
  GetCenter(&x, &y);
  Insert(snip, nullptr, x, y);
  return true;
}

bool nyMediaPasteboard::ReadFromFile(nyEditorStreamIn *in, bool overwrite_styles) {
  if (Blocked()) return false;
  return ReadSnipsFromFile(in, overwrite_styles);
}

bool nyMediaPasteboard::WriteToFile(nyEditorStreamOut *out) {
  return WriteHeadersFooters(out, true) &&
         nyWriteSnipsToFile(out, style_list, nullptr, first_snip, nullptr, nullptr, this) &&
         WriteHeadersFooters(out, false);
}

bool nyMediaPasteboard::ReadFile(FILE *f, bool overwrite_styles, bool show_errors) {
  char head[8];
  bool ok = fread(head, 1, 4, f) == 4 && !memcmp(head, "NYME", 4);
  if (!ok) {
    if (show_errors) report_error_message("This is not a Tolvin file.");
  } else {
    nyEditorStreamIn *in = new nyEditorStreamIn(new nyEditorStreamInFileBase(f));
    in->quiet = !show_errors;
    nyQuietImageReports quiet_pictures(!show_errors);
    ok = fread(head + 4, 1, 4, f) == 4;
    memcpy(in->read_format, head + 4, 2);
    memcpy(in->read_version, head + 6, 2);
    in->read_format[2] = in->read_version[2] = 0;
    ok = ok && nyCheckEditorFileVersion(in) && nyReadEditorGlobalHeader(in) && in->IsOk() &&
         ReadFromFile(in, overwrite_styles);
    ok = ok && nyReadEditorGlobalFooter(in) && in->IsOk();
    if (!style_list->FindNamedStyle("Standard")) style_list->NewNamedStyle("Standard", style_list->BasicStyle());
  }
  ok = !ferror(f) && ok;
  if (fclose(f) != 0) ok = false;
  if (!ok && show_errors) report_error_message("There was an error loading the file.");
  return ok;
}

bool nyMediaPasteboard::LoadFile(const char *given, int, bool show_errors) {
  if (Blocked()) return false;
  std::string name = chosen_name(this, given, false);
  if (name.empty() || !CanLoadFile(name.c_str(), 1)) return false;
  OnLoadFile(name.c_str(), 1);
  const char *path = nyExpandFileName(name.c_str());
  if (is_directory(path)) {
    if (show_errors) report_error_message("Can't load a directory.");
    AfterLoadFile(false);
    return false;
  }
  FILE *f = fopen(path, "rb");
  if (!f) {
    if (show_errors) report_error_message("Couldn't open the file.");
    AfterLoadFile(false);
    return false;
  }
  // What the pasteboard held, to put back when the file cannot be read;
  // erased without an undo record, its snips are free to go back.
  HeldSnips held = hold_snips(this);
  nyStyleList *held_styles = style_list;
  bool held_temporary = false;
  const char *held_name = GetFilename(&held_temporary);
  bool held_modified = IsModified();
  nyBeginBusyCursor(nullptr);
  BeginEditSequence();
  no_undo_depth++;
  Erase();
  no_undo_depth--;
  if (!filename || strcmp(filename, name.c_str())) SetFilename(name.c_str(), false);
  bool ok = ReadFile(f, GetLoadOverwritesStyles(), show_errors);
  if (!ok) {
    no_undo_depth++;
    Erase();
    if (style_list != held_styles) SetStyleList(held_styles);
    put_back(this, held);
    no_undo_depth--;
    SetFilename(held_name, held_temporary);
  }
  EndEditSequence();
  ClearUndos();
  nyEndBusyCursor();
  SetModified(ok ? false : held_modified);
  AfterLoadFile(ok);
  return ok;
}

bool nyMediaPasteboard::InsertFile(const char *name, int, bool show_errors) {
  if (Blocked() || !name) return false;
  FILE *f = fopen(nyExpandFileName(name), "rb");
  if (!f) return false;
  return ReadFile(f, false, show_errors);
}

bool nyMediaPasteboard::SaveFile(const char *given, int format, bool show_errors) {
  std::string name = chosen_name(this, given, true);
  if (name.empty() || !CanSaveFile(name.c_str(), 1)) return false;
  OnSaveFile(name.c_str(), 1);
  const char *path = nyExpandFileName(name.c_str());
  nyFileReplacement target(path, false);
  FILE *f = nySaveStream(target, path);
  if (!f) {
    if (show_errors) report_error_message("Couldn't write the file.");
    AfterSaveFile(false);
    return false;
  }
  nyBeginBusyCursor(nullptr);
  bool ok = fwrite("NYME0103", 1, 8, f) == 8;
  nyEditorStreamOut *out = new nyEditorStreamOut(new nyEditorStreamOutFileBase(f));
  out->quiet = !show_errors;
  ok = ok && nyWriteEditorGlobalHeader(out) && out->IsOk() && WriteToFile(out);
  ok = nyWriteEditorGlobalFooter(out) && ok && out->IsOk();
  ok = nySaveFinished(target, ok, show_errors);
  if (format != kFormatCopy) {
    SetFilename(name.c_str(), false);
    SetModified(!ok);
  }
  nyEndBusyCursor();
  AfterSaveFile(ok);
  return ok;
}

void nyMediaPasteboard::SetFilename(const char *name, bool temporary) {
  nyMediaBuffer::SetFilename(name, temporary);
  // Snips that find their files through the editor's path look again,
  // unable to change the pasteboard meanwhile.
  HookLock();
  for (nySnip *s = first_snip; s; s = s->next)
    if (s->GetFlags() & SNIP_USES_BUFFER_PATH) s->SetAdmin(snip_admin);
  HookUnlock();
}
