/* Compiler, expander and linker: compile-time frames, variable lookup,
   applications with constant folding, sequences, branches, bodies with
   internal definitions, lambda compilation and linking, and the compile and
   expand primitives. */
#ifndef CORE_COMPILE_H
#define CORE_COMPILE_H

#include "scheme_value.h"
#include "core/eval.h"

#ifdef __cplusplus
extern "C" {
#endif

Scheme_Object *scheme_compile(Scheme_Object *form, Scheme_Env *env, int writeable);

Scheme_Object *scheme_make_local(short type, int pos);

Scheme_Object *scheme_make_syntax_compiled(Scheme_Syntax_Executer f, Scheme_Object *data);

Scheme_Object *scheme_make_syntax_link(Scheme_Syntax_Linker f, Scheme_Object *data);

Scheme_Comp_Env *scheme_new_compilation_frame(int num_bindings, int flags, Scheme_Comp_Env *env);

void scheme_add_compilation_binding(int index, Scheme_Object *val, Scheme_Comp_Env *frame);

void scheme_add_local_constant(Scheme_Object *name, Scheme_Object *val, Scheme_Comp_Env *env);

void scheme_pop_constant(Scheme_Comp_Env *env);

Scheme_Comp_Env *scheme_new_frame_for_names(Scheme_Object *names, Scheme_Comp_Env *env, int flags);

Scheme_Comp_Env *scheme_no_defines(Scheme_Comp_Env *env);

int scheme_is_toplevel(Scheme_Comp_Env *env);

void scheme_check_identifier(const char *formname, Scheme_Object *id, const char *where, Scheme_Comp_Env *env,
                             Scheme_Object *form);

Scheme_Object *scheme_lookup_binding(Scheme_Object *symbol, Scheme_Comp_Env *env, int flags);

void scheme_set_binding_immutable(Scheme_Comp_Env *frame, int index);

Scheme_Comp_Env *scheme_top_compile_env(Scheme_Env *genv);

void scheme_init_compile_recs(Scheme_Compile_Info *src, int drec, Scheme_Compile_Info *dest, int n);

void scheme_merge_compile_recs(Scheme_Compile_Info *src, int drec, Scheme_Compile_Info *dest, int n);

void scheme_init_lambda_rec(Scheme_Compile_Info *src, int drec, Scheme_Compile_Info *lam, int dlrec);

void scheme_compile_rec_done_local(Scheme_Compile_Info *rec, int drec);

void scheme_clear_value_name(Scheme_Compile_Info *rec, int drec);

Scheme_Object *scheme_compile_expr(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec);

Scheme_Object *scheme_compile_body(Scheme_Object *forms, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec);

Scheme_Object *scheme_compile_list(Scheme_Object *forms, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec);

Scheme_Object *scheme_compile_sequence(Scheme_Object *forms, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec);

Scheme_Object *scheme_expand_expr(Scheme_Object *form, Scheme_Comp_Env *env, int depth);

Scheme_Object *scheme_expand_body(Scheme_Object *forms, Scheme_Comp_Env *env, int depth);

Scheme_Object *scheme_expand_list(Scheme_Object *forms, Scheme_Comp_Env *env, int depth);

Scheme_Object *scheme_expand_once_expr(Scheme_Object *form, Scheme_Comp_Env *env, int depth, int barrier);

Scheme_Object *scheme_expand(Scheme_Object *form, Scheme_Env *env);

Scheme_Object *scheme_expand_once(Scheme_Object *form, Scheme_Env *env);

Scheme_Object *scheme_compile_lambda(Scheme_Object *form, Scheme_Object *params, Scheme_Object *body,
                                     Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec);

Scheme_Object *scheme_make_sequence_compilation(Scheme_Object *seq, int mode);

Scheme_Object *scheme_make_branch(Scheme_Object *test, Scheme_Object *tbranch, Scheme_Object *fbranch);

Scheme_Object *scheme_make_application(Scheme_Object *list);

int scheme_omittable_expr(Scheme_Object *code);

int scheme_is_compiled_constant(Scheme_Object *code); /* fixnum or record of type 19 or above */

Scheme_Object *scheme_quote_compound_literal(Scheme_Object *v);

Scheme_Link_Info *scheme_link_info_new(Scheme_Link_Info *next, int size, int ct_count, int capacity);

void scheme_link_info_add_mapping(Scheme_Link_Info *info, int oldp, int newp, int flags);
/* The terminal link info of a body that closes over `captures` (cs
   compile-time positions past its `bindings` own ones) and has `size`
   stack slots besides the closure: each capture is looked up in outer, its
   run-time position goes to the closure map (*map_out), and the capture is
   mapped to its slot in the closure. The caller maps the bindings. */
/* After compiling everything in a lambda or cell-body frame: the
   compile-time positions (counted from the frame's parent) its body
   captures. */
void scheme_frame_captures(Scheme_Comp_Env *frame, short **map_out, int *count_out);
Scheme_Link_Info *scheme_link_closure_frame(Scheme_Link_Info *outer, const short *captures, int cs, int bindings,
                                            int size, short **map_out);

int scheme_link_info_lookup(Scheme_Link_Info *info, int pos, int *flags);

Scheme_Object *scheme_link_expr(Scheme_Object *code, Scheme_Link_Info *info);

Scheme_Object *scheme_link_list(Scheme_Object *list, Scheme_Link_Info *info);

int scheme_eval_kind_of(Scheme_Object *linked);

/* The size of a linked application node of n operands, with room for its
   plan; the plan settled once its operands and kinds are in. */
size_t scheme_linked_app_size(int n);
void scheme_settle_app_plan(Scheme_App_Rec *app);

Scheme_Object *scheme_box_arg_execute(Scheme_Object *data);
/* The body of procedure code as it is written, with the clearing of slots
   that the body in memory leaves out. */
Scheme_Object *scheme_written_procedure_body(Scheme_Closure_Compilation_Data *data);

int scheme_is_capturing_lambda(Scheme_Object *code, int flag);

void scheme_init_compile(Scheme_Env *env);

#ifdef __cplusplus
}
#endif

#endif
