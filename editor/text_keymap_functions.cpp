/* The named text-editing functions that keymaps bind to keys: moves,
   selections, deletions, clearing and paste-next, then the functions of
   every editor. Each acts only on a text editor and answers whether it
   did. */
#include "editor/editor_types.h"
#include "editor/keymap.h"
#include "editor/media_edit.h"
#include "editor/wordbreak_map.h"

namespace {

// Returns null when the object has no buffer or the buffer's type tag is not exactly
// nyTYPE_MEDIA_EDIT; the static_cast relies on that tag test.
nyMediaEdit *text_editor(void *object) {
  nyMediaBuffer *b = nyKeymapObjectBuffer(object);
  return b && nyGetType(b) == nyTYPE_MEDIA_EDIT ? static_cast<nyMediaEdit *>(b) : nullptr;
}

// A selection is deleted whole. With only a caret, the one character after it goes, and at the
// last position nothing happens.
void delete_next_character(nyMediaEdit *e) {
  int s = e->GetStartPosition(), t = e->GetEndPosition();
  if (s != t)
    e->Delete(s, t);
  else if (s < e->LastPosition())
    e->Delete(s, s + 1);
}

/* What each name does to a text editor. */
struct TextFunction {
  const char *name;
  // A plain function pointer, so the lambdas in the table must capture nothing.
  void (*act)(nyMediaEdit *e);
};

// The arguments are pasted into the lambda's body, so they must be constants that need no capture.
// An extend of true makes the move stretch the selection instead of just moving the caret.
#define MOVE(name, code, extend, kind)                                \
  {                                                                   \
    name, [](nyMediaEdit *e) { e->MovePosition(code, extend, kind); } \
  }

// Keymaps are given the addresses of these entries, so the table must have static lifetime.
const TextFunction text_functions[] = {
    MOVE("forward-character", nyKEY_RIGHT, false, nyMOVE_SIMPLE),
    MOVE("backward-character", nyKEY_LEFT, false, nyMOVE_SIMPLE),
    MOVE("previous-line", nyKEY_UP, false, nyMOVE_SIMPLE),
    MOVE("next-line", nyKEY_DOWN, false, nyMOVE_SIMPLE),
    MOVE("previous-page", nyKEY_UP, false, nyMOVE_PAGE),
    MOVE("next-page", nyKEY_DOWN, false, nyMOVE_PAGE),
    MOVE("forward-word", nyKEY_RIGHT, false, nyMOVE_WORD),
    MOVE("backward-word", nyKEY_LEFT, false, nyMOVE_WORD),
    MOVE("forward-select", nyKEY_RIGHT, true, nyMOVE_SIMPLE),
    MOVE("backward-select", nyKEY_LEFT, true, nyMOVE_SIMPLE),
    MOVE("select-down", nyKEY_DOWN, true, nyMOVE_SIMPLE),
    MOVE("select-up", nyKEY_UP, true, nyMOVE_SIMPLE),
    MOVE("select-page-up", nyKEY_UP, true, nyMOVE_PAGE),
    MOVE("select-page-down", nyKEY_DOWN, true, nyMOVE_PAGE),
    MOVE("forward-select-word", nyKEY_RIGHT, true, nyMOVE_WORD),
    MOVE("backward-select-word", nyKEY_LEFT, true, nyMOVE_WORD),
    MOVE("beginning-of-file", nyKEY_HOME, false, nyMOVE_SIMPLE),
    MOVE("end-of-file", nyKEY_END, false, nyMOVE_SIMPLE),
    MOVE("beginning-of-line", nyKEY_LEFT, false, nyMOVE_LINE),
    MOVE("end-of-line", nyKEY_RIGHT, false, nyMOVE_LINE),
    MOVE("select-to-beginning-of-file", nyKEY_HOME, true, nyMOVE_SIMPLE),
    MOVE("select-to-end-of-file", nyKEY_END, true, nyMOVE_SIMPLE),
    MOVE("select-to-beginning-of-line", nyKEY_LEFT, true, nyMOVE_LINE),
    MOVE("select-to-end-of-line", nyKEY_RIGHT, true, nyMOVE_LINE),
    {"delete-previous-character", [](nyMediaEdit *e) { e->Delete(); }},
    {"delete-next-character", delete_next_character},
    {"clear-buffer", [](nyMediaEdit *e) { e->Erase(); }},
    {"delete-next-word",
     [](nyMediaEdit *e) {
       // Delete() without arguments removes the selection, so the move has to extend it first.
       // Each Begin needs its matching End.
       e->BeginEditSequence();
       e->MovePosition(nyKEY_RIGHT, true, nyMOVE_WORD);
       e->Delete();
       e->EndEditSequence();
     }},
    {"delete-previous-word",
     [](nyMediaEdit *e) {
       e->BeginEditSequence();
       e->MovePosition(nyKEY_LEFT, true, nyMOVE_WORD);
       e->Delete();
       e->EndEditSequence();
     }},
    {"delete-line",
     [](nyMediaEdit *e) {
       e->BeginEditSequence();
       // The first move must not extend: it drops any earlier selection and puts the caret at the
       // line's start, from where the second move selects to the line's end.
       e->MovePosition(nyKEY_LEFT, false, nyMOVE_LINE);
       e->MovePosition(nyKEY_RIGHT, true, nyMOVE_LINE);
       e->Delete();
       e->EndEditSequence();
     }},
    {"paste-next", [](nyMediaEdit *e) { e->PasteNext(); }},
};

#undef MOVE

// The data pointer is the TextFunction registered with the name. The answer is true once the
// function has run on a text editor, even if it changed nothing, as with delete-next-character at
// the end of the text.
bool call_text_function(void *object, nyEvent *, void *data) {
  nyMediaEdit *e = text_editor(object);
  if (!e) return false;
  static_cast<const TextFunction *>(data)->act(e);
  return true;
}

}  // namespace

void nyAddTextKeymapFunctions(nyKeymap *keymap) {
  // The loop variable must stay a reference, since &f has to be the address of the table entry and
  // not of a passing copy. The const_cast only fits the untyped data parameter; call_text_function
  // casts back to const.
  for (const TextFunction &f : text_functions)
    keymap->AddFunction(f.name, call_text_function, const_cast<TextFunction *>(&f));
  nyAddEditorKeymapFunctions(keymap);
}

// Nothing of this editor is stored in the keymap: the functions find their editor from the object
// passed at each call.
void nyMediaEdit::AddTextKeymapFunctions(nyKeymap *keymap) { nyAddTextKeymapFunctions(keymap); }
