/* The text editor's files: reading and writing its body through editor
   streams, loading, inserting and saving whole files in the editor file
   format or as plain text, asking for a name through the file dialogs
   when there is none, and the file name that snips resolve paths
   against. A load that fails puts the previous contents back. */
#include <windows.h>

#include <cstring>

#include "editor/buffer_stream.h"
#include "editor/editor_stream.h"
#include "editor/media_edit.h"
#include "editor/snip.h"
#include "editor/snip_admin.h"
#include "editor/style_list.h"
#include "editor/text_snip.h"
#include "editor/undo_record.h"
#include "toolkit/draw/image_files.h"
#include "toolkit/draw/list.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/draw/file_replacement.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/busy_cursor.h"

enum { FORMAT_GUESS, FORMAT_STANDARD, FORMAT_TEXT, FORMAT_TEXT_FORCE_CR, FORMAT_SAME, FORMAT_COPY };

// Plain text is read in chunks of this many bytes.
static const int text_chunk = 1000;

bool nyMediaEdit::ReadFromFile(nyEditorStreamIn *in, bool overwrite_styles) {
  return ReadFromFile(in, -1, overwrite_styles);
}

bool nyMediaEdit::ReadFromFile(nyEditorStreamIn *in, int start, bool overwrite_styles) {
  if (State(nyEDIT_WRITE_LOCKED)) return false;
  read_pos = start < 0 ? start_pos : start;
  bool ok = ReadSnipsFromFile(in, overwrite_styles);
  if (!len && first_snip) {
    nyStyle *standard = style_list->FindNamedStyle("Standard");
    first_snip->style = standard ? standard : style_list->BasicStyle();
  }
  return ok;
}

bool nyMediaEdit::WriteToFile(nyEditorStreamOut *out) { return WriteToFile(out, 0, -1); }

bool nyMediaEdit::WriteToFile(nyEditorStreamOut *out, int start, int end) {
  if (State(nyEDIT_READ_LOCKED)) return false;
  if (start < 0) start = 0;
  if (end < 0 || end > len) end = len;
  if (start > end) start = end;
  nySnip *first = nullptr, *stop = nullptr;
  if (len && start < end) {
    SplitSnip(start);
    SplitSnip(end);
    first = FindSnip(start, 1);
    stop = FindSnip(end, -1)->next;
  }
  if (!WriteHeadersFooters(out, true)) return false;
  if (!nyWriteSnipsToFile(out, style_list, nullptr, first, stop, nullptr, this)) return false;
  return WriteHeadersFooters(out, false);
}

void nyMediaEdit::SetFileFormat(int format) {
  if (format >= FORMAT_STANDARD && format <= FORMAT_TEXT_FORCE_CR) file_format = format;
}

/* ------------------------------------------------------------- loading */

bool nyMediaEdit::load_standard(FILE *f, bool overwrite_styles, bool show_errors) {
  nyEditorStreamIn *in = new nyEditorStreamIn(new nyEditorStreamInFileBase(f));
  in->quiet = !show_errors;
  nyQuietImageReports quiet_pictures(!show_errors);
  char v[4];
  if (fread(v, 1, 4, f) != 4) return false;
  memcpy(in->read_format, v, 2);
  memcpy(in->read_version, v + 2, 2);
  in->read_format[2] = in->read_version[2] = 0;
  if (!nyCheckEditorFileVersion(in)) return false;
  bool ok = nyReadEditorGlobalHeader(in) && in->IsOk() && ReadFromFile(in, overwrite_styles);
  nyReadEditorGlobalFooter(in);
  if (!style_list->FindNamedStyle("Standard")) style_list->NewNamedStyle("Standard", style_list->BasicStyle());
  return ok && in->IsOk();
}

void nyMediaEdit::load_text(FILE *f) {
  char chunk[text_chunk];
  int held = 0;  // a CR held back from the previous chunk
  for (;;) {
    int n = held;
    if (held) chunk[0] = '\r';
    n += static_cast<int>(fread(chunk + n, 1, text_chunk - n, f));
    held = 0;
    if (n == 0) break;
    int k = 0;
    for (int i = 0; i < n; i++) {
      if (chunk[i] == '\r' && i + 1 < n && chunk[i + 1] == '\n') {
        chunk[k++] = '\r';
        i++;
      } else {
        chunk[k++] = chunk[i];
      }
    }
    if (k > 1 && chunk[k - 1] == '\r' && !feof(f)) {
      held = 1;
      k--;
    }
    Insert(k, chunk, start_pos, end_pos);
    if (feof(f) || ferror(f)) break;
  }
  if (held) Insert(1, "\r", start_pos, end_pos);
}

bool nyMediaEdit::load_stream(FILE *f, int &format, bool overwrite_styles, bool show_errors) {
  char magic[4];
  if (format == FORMAT_GUESS) {
    format = fread(magic, 1, 4, f) == 4 && !memcmp(magic, "NYME", 4) ? FORMAT_STANDARD : FORMAT_TEXT;
    rewind(f);
  }
  BeginEditSequence();
  bool ok = true;
  if (format == FORMAT_STANDARD) {
    if (fread(magic, 1, 4, f) != 4 || memcmp(magic, "NYME", 4)) {
      if (show_errors) report_error_message("This is not a Tolvin file.");
      rewind(f);
      format = FORMAT_TEXT;
    } else {
      ok = load_standard(f, overwrite_styles, show_errors);
    }
  }
  if (format == FORMAT_TEXT || format == FORMAT_TEXT_FORCE_CR) {
    if (!ferror(f)) load_text(f);
    if (ferror(f)) ok = false;
  }
  if (fclose(f) != 0) {
    if (show_errors) report_error_message("There was an error closing the file.");
    ok = false;
  } else if (!ok && show_errors) {
    report_error_message("There was an error loading the file.");
  }
  EndEditSequence();
  return ok;
}

static bool is_directory(const char *name) {
  DWORD a = GetFileAttributesA(name);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

/* The editor's own name unless it is missing or temporary; else null. */
static const char *usable_own_name(nyMediaBuffer *b) {
  bool temporary = false;
  const char *own = b->GetFilename(&temporary);
  return own && *own && !temporary ? own : nullptr;
}

/* The name to use: the given one, else the editor's own; an empty name, or
   none, asks through the open or save dialog (null when cancelled). */
static const char *chosen_name(nyMediaBuffer *b, const char *name, bool saving) {
  if (!name) name = usable_own_name(b);
  if (name && *name) return name;
  const char *current = b->GetFilename();
  bool known = current && *current;
  char *directory = known ? nyPathOnly(current) : nullptr;
  char *answer = saving ? b->PutFile(directory, known ? nyFileNameFromPath(current) : nullptr) : b->GetFile(directory);
  return answer && *answer ? answer : nullptr;
}

void nyMediaEdit::SetFilename(const char *name, bool temporary) {
  nyMediaBuffer::SetFilename(name, temporary);
  // Such snips resolve relative names against ours: let them look again.
  const int locks = nyEDIT_WRITE_LOCKED | nyEDIT_FLOW_LOCKED;
  int was = state_flags & locks;
  state_flags |= locks;
  for (nySnip *s = first_snip; s; s = s->next)
    if (s->flags & SNIP_USES_BUFFER_PATH) s->SetAdmin(snip_admin);
  state_flags = (state_flags & ~locks) | was;
}

bool nyMediaEdit::LoadFile(const char *name, int format, bool show_errors) {
  if (State(nyEDIT_WRITE_LOCKED)) return false;
  name = chosen_name(this, name, false);
  if (!name || !CanLoadFile(name, format)) return false;
  OnLoadFile(name, format);
  const char *path = nyExpandFileName(name);
  if (is_directory(path)) {
    if (show_errors) report_error_message("Can't load a directory.");
    return false;
  }
  FILE *f = fopen(path, "rb");
  if (!f) {
    if (show_errors) report_error_message("Couldn't open the file.");
    return false;
  }

  // What the editor held, to put back when the file cannot be read: its
  // own snips, taken out by the erasing (copies could differ or fail).
  nyUndoTextDeleteRecord *saved = new nyUndoTextDeleteRecord(0, 0, true);
  nyStyleList *saved_styles = style_list;
  const char *saved_name = filename;
  bool saved_temporary = flags & nyBUFFER_TEMP_FILENAME;
  int saved_format = file_format;
  bool saved_modified = IsModified();

  nyBeginBusyCursor(nullptr);
  BeginEditSequence();
  deletion_kept = saved;
  Erase();
  deletion_kept = nullptr;
  if (!filename || strcmp(filename, name)) SetFilename(name, false);
  if (format == FORMAT_SAME) format = file_format;
  bool ok = load_stream(f, format, GetLoadOverwritesStyles(), show_errors);
  if (ok) {
    file_format = format;
  } else {
    no_undo_depth++;
    delete_core(0, len, false, false);
    if (style_list != saved_styles) SetStyleList(saved_styles);
    saved->Undo(this);
    no_undo_depth--;
    SetFilename(saved_name, saved_temporary);
    file_format = saved_format;
  }
  delete saved; // the erased snips go for good after a load
  SetPosition(0, 0);
  EndEditSequence();
  ClearUndos();
  nyEndBusyCursor();
  SetModified(ok ? false : saved_modified);
  AfterLoadFile(ok);
  return ok;
}

bool nyMediaEdit::InsertFile(const char *name, int format, bool show_errors) {
  if (State(nyEDIT_WRITE_LOCKED) || !name) return false;
  FILE *f = fopen(nyExpandFileName(name), "rb");
  if (!f) return false;
  return load_stream(f, format, false, show_errors);
}

/* ------------------------------------------------------------- saving */

bool nyMediaEdit::SaveFile(const char *name, int format, bool show_errors) {
  if (State(nyEDIT_READ_LOCKED)) return false;
  name = chosen_name(this, name, true);
  if (!name || !CanSaveFile(name, format)) return false;
  OnSaveFile(name, format);
  int used = format == FORMAT_GUESS || format == FORMAT_SAME || format == FORMAT_COPY ? file_format : format;
  // Plain text is had whole before the file is touched: a snip that gives
  // none fails the save, so that the file never lacks its text.
  int n = 0;
  bool whole = true;
  char *text = used == FORMAT_STANDARD ? nullptr : GetText(0, -1, true, used == FORMAT_TEXT_FORCE_CR, &n, &whole);
  const char *path = nyExpandFileName(name);
  nyFileReplacement target(path, false);
  FILE *f = whole ? nySaveStream(target, path) : nullptr;
  if (!f) {
    if (show_errors) report_error_message("Couldn't write the file.");
    if (!whole && format != FORMAT_COPY) SetModified(true);
    AfterSaveFile(false);
    return false;
  }
  nyBeginBusyCursor(nullptr);
  bool ok;
  if (used == FORMAT_STANDARD) {
    fwrite("NYME0103", 1, 8, f);
    nyEditorStreamOut *out = new nyEditorStreamOut(new nyEditorStreamOutFileBase(f));
    out->quiet = !show_errors;
    ok = nyWriteEditorGlobalHeader(out) && out->IsOk() && WriteToFile(out);
    nyWriteEditorGlobalFooter(out);
    ok = ok && out->IsOk();
  } else {
    ok = fwrite(text, 1, n, f) == static_cast<size_t>(n);
  }
  ok = nySaveFinished(target, ok, show_errors);
  if (format != FORMAT_COPY && (!filename || strcmp(filename, name))) SetFilename(name, false);
  if (format != FORMAT_COPY) {
    file_format = used;
    SetModified(!ok);
  }
  nyEndBusyCursor();
  AfterSaveFile(ok);
  return ok;
}
