/* Bodies whose variables are value cells supplied at run time: the
   levels of `class*` classes and the bodies of units.

   Such a body is compiled in a lambda-boundary frame whose bindings are
   all cells; it is linked into procedure code whose parameters are those
   cells (every reference unboxes, `set!` stores into the cell) followed by
   `extra` plain parameters, and which captures the variables of the
   surrounding frames like a lambda. Running a body means applying the
   closure made from that code to the cells. */
#ifndef CORE_CELL_BODY_H
#define CORE_CELL_BODY_H

#include "scheme_value.h"
#include "core/eval.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A frame of `count` cell bindings named by `names`. */
Scheme_Comp_Env *scheme_new_cell_frame(Scheme_Object **names, int count, int flags, Scheme_Comp_Env *env);

/* Link state of one body. */
typedef struct Scheme_Cell_Link {
  Scheme_Link_Info *info; /* link the body's pieces in this */
  short *map;             /* run-time positions of the captured values */
  int closure_size, num_cells, extra;
} Scheme_Cell_Link;

/* Starts linking: `ct_map`/`ct_count` from scheme_frame_captures,
   `outer` the link info where the closure is made. */
void scheme_cell_link_start(Scheme_Cell_Link *cl, short *ct_map, int ct_count, int num_cells, int extra,
                            Scheme_Link_Info *outer);
/* Run-time position of cell i or extra parameter num_cells + k in the body. */
#define SCHEME_CELL_POS(cl, i) ((cl)->closure_size + (i))
/* Procedure code (type 7) with the linked body `code`; `depth` is the
   body's own maximum frame depth. */
Scheme_Object *scheme_cell_link_finish(Scheme_Cell_Link *cl, Scheme_Object *code, int depth, Scheme_Object *name);

/* Compiled-code forms: the fields of body procedure code other than its
   code, as a list (parameter-count frame-depth closure-size position ...),
   and the procedure code rebuilt from them (null when malformed). */
Scheme_Object *scheme_cell_code_fields(Scheme_Object *data);
Scheme_Object *scheme_cell_code_from_fields(Scheme_Object *fields, Scheme_Object *code, Scheme_Object *name);
/* Quotes compound literals in code positions of a written form. */
Scheme_Object *scheme_cell_quote(Scheme_Object *v);
/* Reading helpers: a fixnum within [lo, hi], else -1. */
long scheme_cell_fixnum(Scheme_Object *v, long lo, long hi);

/* Expands the head of a body form until it is not a macro use; *head_val
   gets the value the head names (a syntax value, or null). */
Scheme_Object *scheme_partial_expand(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Object **head_val);

#ifdef __cplusplus
}
#endif

#endif
