/* Checks of linked code read from compiled-code records, before it can run.

   The check walks code in evaluation order over a model of the value stack
   of each frame: how deep the frame is, how deep it may grow (its maximum
   let depth), and what each slot holds (nothing readable yet, a value, or a
   value cell). Code passes when every local reference lies inside its frame
   and reads a slot that holds something, every unboxing reference or cell
   store reaches a slot that holds a cell, no frame grows past its maximum,
   and every node has the shape its executor walks. Syntax nodes are walked
   by the checker registered for their executor; a node whose executor has
   no checker is trusted. */
#ifndef CORE_CODE_CHECK_H
#define CORE_CODE_CHECK_H

#include "scheme_value.h"
#include "core/eval.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Scheme_Code_Check Scheme_Code_Check;

/* Walks the data of a syntax node; returns 0 when it is malformed. */
typedef int (*Scheme_Syntax_Checker)(Scheme_Object *data, Scheme_Code_Check *ck);
void scheme_register_syntax_checker(Scheme_Syntax_Executer f, Scheme_Syntax_Checker c);

/* For checkers: an expression evaluated in the current frame; procedure
   code (type 7) closed over the current frame whose first `cells`
   parameters are value cells; a slot read at position pos (as a cell when
   `cell` is set). Each returns 0 when the code is malformed. */
int scheme_check_expr(Scheme_Code_Check *ck, Scheme_Object *expr);
int scheme_check_closure_code(Scheme_Code_Check *ck, Scheme_Object *code, int cells);
int scheme_check_slot(Scheme_Code_Check *ck, long pos, int cell);

/* Whole code: a top-level expression with its frame depth, and procedure
   code that captures nothing (its body). */
int scheme_check_top_code(Scheme_Object *code, int max_depth);
int scheme_check_procedure_body(Scheme_Closure_Compilation_Data *data);

#ifdef __cplusplus
}
#endif

#endif
