/* Undo steps made of Scheme procedures ("add-undo"). An error inside the
   procedure has already been shown by the interpreter's error display;
   it ends the step here, so the history's flags and edit sequence are
   never left half done. */
#include "editor/media_buffer.h"
#include "editor/undo_record.h"
#include "scheme.h"

void nyMediaBuffer::AddUndo(Scheme_Object *procedure) { AppendUndo(new nyUndoProcedureRecord(procedure)); }

bool nyUndoProcedureRecord::Undo(nyMediaBuffer *)
{
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Jmp_Buf saved;
  scheme_jmpbuf_copy(&saved, &p->error_buf);
  if (scheme_setjmp(&scheme_current_thread->error_buf)) {
    scheme_jmpbuf_copy(&scheme_current_thread->error_buf, &saved);
    return false;
  }
  Scheme_Object *r = scheme_apply(procedure, 0, nullptr);
  scheme_jmpbuf_copy(&scheme_current_thread->error_buf, &saved);
  return SCHEME_TRUEP(r);
}
