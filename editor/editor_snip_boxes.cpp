/* Boxes: the editor snips that editors make for "insert-text-box" and
   "insert-pasteboard-box", and the text editor's copy of itself that an
   editor snip's copy holds. */
#include "editor/editor_snip.h"
#include "editor/media_buffer.h"
#include "editor/media_edit.h"
#include "editor/style_list.h"

nySnip *nyMediaBuffer::OnNewBox(int type) {
  nyMediaBuffer *inner = type == 1 ? create_text_editor() : create_pasteboard_editor();
  if (!inner) return nullptr;
  nyMediaSnip *snip = create_editor_snip(inner, true, 5, 5, 5, 5, 1, 1, 1, 1, -1, -1, -1, -1);
  if (!snip) return nullptr;
  inner->SetKeymap(keymap);
  inner->SetStyleList(style_list);
  return snip;
}

void nyMediaBuffer::InsertBox(int type) {
  nySnip *snip = OnNewBox(type);
  if (!snip) return;
  BeginEditSequence(true);
  nyStyle *standard = style_list->FindNamedStyle("Standard");
  snip->SetStyle(standard ? standard : style_list->BasicStyle());
  Insert(snip);
  SetCaretOwner(snip, 0);
  EndEditSequence();
}

nyMediaBuffer *nyMediaEdit::CopySelf() {
  nyMediaEdit *copy = new nyMediaEdit(line_spacing, nullptr, 0);
  CopySelfTo(copy);
  return copy;
}
