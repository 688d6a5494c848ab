/* Bodies over run-time cells (class levels and unit bodies): frames,
   captures and linking, and the partial expansion of body forms. */
#include <string.h>

#include "scheme_value.h"
#include "core/cell_body.h"
#include "core/compile.h"
#include "core/eval.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/list.h"

// Makes frames of cell variables, turns a body linked against such a frame into procedure code,
// and expands the heads of body forms. A caller compiles its body in the frame made here, then
// calls scheme_cell_link_start, links the body's pieces with the info that it leaves in
// Scheme_Cell_Link, and passes the linked body to scheme_cell_link_finish. The code-field
// functions take such procedure code apart into a list and rebuild it through the same
// scheme_cell_link_finish.
Scheme_Comp_Env *scheme_new_cell_frame(Scheme_Object **names, int count, int flags, Scheme_Comp_Env *env) {
  Scheme_Comp_Env *f = scheme_new_compilation_frame(count, flags | SCHEME_LAMBDA_FRAME, env);
  for (int i = 0; i < count; i++) scheme_add_compilation_binding(i, names[i], f);
  return f;
}

void scheme_cell_link_start(Scheme_Cell_Link *cl, short *ct_map, int ct_count, int num_cells, int extra,
                            Scheme_Link_Info *outer) {
  int cs = ct_count;
  short *map;
  Scheme_Link_Info *li = scheme_link_closure_frame(outer, ct_map, cs, num_cells, num_cells + extra, &map);
  // Captured values come first in the linked frame, so cell i moves up by their count: with 2
  // captures and 3 cells, the cells are at 2, 3 and 4 and the extra parameters start at 5.
  for (int i = 0; i < num_cells; i++) scheme_link_info_add_mapping(li, i, cs + i, SCHEME_INFO_BOXED);
  cl->info = li;
  cl->map = map;
  cl->closure_size = cs;
  cl->num_cells = num_cells;
  cl->extra = extra;
}

Scheme_Object *scheme_cell_link_finish(Scheme_Cell_Link *cl, Scheme_Object *code, int depth, Scheme_Object *name) {
  Scheme_Closure_Compilation_Data *data =
      (Scheme_Closure_Compilation_Data *)GC_alloc_stubborn(sizeof(Scheme_Closure_Compilation_Data));
  data->so.type = scheme_unclosed_procedure_type;
  data->so.keyex = 0;
  int n = cl->num_cells + cl->extra;
  data->num_params = (short)n;
  // The depth counts parameters and captures too: 5 parameters, 2 captures and a body depth of 10
  // give 17.
  long d = (long)n + cl->closure_size + depth;
  data->max_let_depth = (short)(d > 32000 ? 32000 : d);
  data->closure_size = (short)cl->closure_size;
  data->closure_map = cl->map;
  data->code = code;
  data->name = name;
  GC_end_stubborn_change(data);
  return (Scheme_Object *)data;
}

/* ------------------------------------------------- compiled-code forms */

Scheme_Object *scheme_cell_quote(Scheme_Object *v) { return scheme_quote_compound_literal(v); }

// Since -1 means refused, a caller needs a range without negative numbers to tell the two apart.
long scheme_cell_fixnum(Scheme_Object *v, long lo, long hi) {
  if (!SCHEME_INTP(v)) return -1;
  long n = SCHEME_INT_VAL(v);
  return (n < lo || n > hi) ? -1 : n;
}

Scheme_Object *scheme_cell_code_fields(Scheme_Object *d) {
  Scheme_Closure_Compilation_Data *data = (Scheme_Closure_Compilation_Data *)d;
  Scheme_Object *map = scheme_null;
  // Going from the last position to the first leaves the list in map order.
  for (int i = data->closure_size; i-- > 0;) map = scheme_make_pair(scheme_make_integer(data->closure_map[i]), map);
  return scheme_make_pair(scheme_make_integer(data->num_params),
                          scheme_make_pair(scheme_make_integer(data->max_let_depth),
                                           scheme_make_pair(scheme_make_integer(data->closure_size), map)));
}

Scheme_Object *scheme_cell_code_from_fields(Scheme_Object *fields, Scheme_Object *code, Scheme_Object *name) {
  long v[3];
  for (int i = 0; i < 3; i++) {
    if (!SCHEME_PAIRP(fields)) return NULL;
    v[i] = scheme_cell_fixnum(SCHEME_CAR(fields), 0, 32000);
    if (v[i] < 0) return NULL;
    fields = SCHEME_CDR(fields);
  }
  // An improper list has a negative length, which cannot equal v[2], so the loop below can take
  // each cdr unchecked.
  if (scheme_proper_list_length(fields) != v[2]) return NULL;
  Scheme_Cell_Link cl;
  cl.closure_size = (int)v[2];
  cl.map = (short *)GC_alloc_ptrfree((v[2] ? v[2] : 1) * sizeof(short));
  for (int i = 0; i < v[2]; i++, fields = SCHEME_CDR(fields)) {
    long p = scheme_cell_fixnum(SCHEME_CAR(fields), 0, 32000);
    if (p < 0) return NULL;
    cl.map[i] = (short)p;
  }
  // Only the sum of cells and extras reaches the procedure code, so the whole parameter count can
  // stand here.
  cl.num_cells = (int)v[0];
  cl.extra = 0;
  cl.info = NULL;
  // Undoes the sum of scheme_cell_link_finish: 17 - 5 - 2 gives 10 again.
  long depth = v[1] - v[0] - v[2];
  return scheme_cell_link_finish(&cl, code, depth < 0 ? 0 : (int)depth, name);
}

// Null and fixnums are sorted out first, as neither has a type field to read.
static int is_type(Scheme_Object *o, short t) { return o && !SCHEME_INTP(o) && _SCHEME_TYPE(o) == t; }

Scheme_Object *scheme_partial_expand(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Object **head_val) {
  for (;;) {
    *head_val = NULL;
    if (!SCHEME_PAIRP(form) || !SCHEME_SYMBOLP(SCHEME_CAR(form))) return form;
    Scheme_Object *v = scheme_lookup_binding(SCHEME_CAR(form), env,
                                             SCHEME_ENV_CONSTANTS_OK | SCHEME_DONT_MARK_USE | SCHEME_ELIM_CONST);
    if (is_type(v, scheme_macro_type) || is_type(v, scheme_id_macro_type)) {
      Scheme_Thread *p = scheme_current_thread;
      Scheme_Comp_Env *save = p->during_expansion;
      p->during_expansion = env;
      if (is_type(v, scheme_macro_type))
        form = scheme_apply_macro_to_list(SCHEME_MACRO_VAL(v), form, SCHEME_CDR(form));
      else {
        // An identifier macro replaces the head alone: (id a b) becomes (expansion a b), and the
        // loop then looks at the new head.
        Scheme_Object *id = SCHEME_CAR(form);
        form = scheme_make_pair(scheme_apply_macro_to_list(SCHEME_MACRO_VAL(v), id, scheme_make_pair(id, scheme_null)),
                                SCHEME_CDR(form));
      }
      scheme_current_thread->during_expansion = save;
      continue;
    }
    *head_val = v;
    return form;
  }
}
