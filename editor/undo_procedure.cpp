/* Undo steps made of Scheme procedures ("add-undo"). An escape out of the
   procedure ends the step here, so the history's flags and edit sequence
   are never left half done; by default it is absorbed (an error has
   already been shown by the interpreter's error display). */
#include "editor/media_buffer.h"
#include "editor/undo_record.h"
#include "scheme.h"

void nyMediaBuffer::AddUndo(Scheme_Object *procedure) { AppendUndo(new nyUndoProcedureRecord(procedure)); }

static Scheme_Object *apply_absorbing(Scheme_Object *procedure) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Jmp_Buf saved;
  scheme_jmpbuf_copy(&saved, &p->error_buf);
  if (scheme_setjmp(&scheme_current_thread->error_buf)) {
    scheme_jmpbuf_copy(&scheme_current_thread->error_buf, &saved);
    return nullptr;
  }
  Scheme_Object *r = scheme_apply(procedure, 0, nullptr);
  scheme_jmpbuf_copy(&scheme_current_thread->error_buf, &saved);
  return r;
}

Scheme_Object *(*nyApplyUndoProcedure)(Scheme_Object *procedure) = apply_absorbing;

bool nyUndoProcedureRecord::Undo(nyMediaBuffer *) {
  Scheme_Object *r = nyApplyUndoProcedure(procedure);
  return r && SCHEME_TRUEP(r);
}
