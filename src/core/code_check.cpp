/* Checks of linked code read from compiled-code records: the walk over the
   frame model, the checkers of the core syntax nodes, and the table of
   checkers by executor. */
#include <string.h>

#include "scheme_value.h"
#include "core/code_check.h"
#include "core/eval.h"
#include "core/syntax.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/symbol.h"

namespace {

/* What a slot of a frame holds. Ordered so that the slot state after two
   paths is the smaller of the two. */
enum : unsigned char { SLOT_EMPTY = 0, SLOT_VALUE = 1, SLOT_CELL = 2 };

/* One frame of the value stack. slots[0] is the bottom; position p counts
   from the top, so it is slots[depth - 1 - p]. depth never exceeds max. */
struct Frame {
  unsigned char *slots; /* collector memory, max bytes */
  int depth, max;
};

/* Executors of syntax nodes and their checkers: the core forms are found
   by tag on first use, other files register theirs. */
#define MAX_CHECKERS 32
struct Checker_Entry {
  Scheme_Syntax_Executer f;
  Scheme_Syntax_Checker c;
};
Checker_Entry checkers[MAX_CHECKERS];
int checker_count;
bool core_checkers_ready;

void add_checker(Scheme_Syntax_Executer f, Scheme_Syntax_Checker c) {
  if (!f) return;
  for (int i = 0; i < checker_count; i++)
    if (checkers[i].f == f) {
      checkers[i].c = c;
      return;
    }
  if (checker_count < MAX_CHECKERS) checkers[checker_count++] = Checker_Entry{f, c};
}

void install_core_checkers();

Scheme_Syntax_Checker find_checker(Scheme_Syntax_Executer f) {
  if (!core_checkers_ready) install_core_checkers();
  for (int i = 0; i < checker_count; i++)
    if (checkers[i].f == f) return checkers[i].c;
  return nullptr;
}

bool push(Frame *f, long k, unsigned char state) {
  if (k < 0 || k > f->max - f->depth) return false;
  memset(f->slots + f->depth, state, k);
  f->depth += (int)k;
  return true;
}

unsigned char *slot_at(Frame *f, long pos) {
  if (pos < 0 || pos >= f->depth) return nullptr;
  return &f->slots[f->depth - 1 - pos];
}

Frame *new_frame(int max) {
  Frame *f = MALLOC_ONE(Frame);
  f->slots = (unsigned char *)scheme_malloc_atomic(max > 0 ? max : 1);
  f->depth = 0;
  f->max = max;
  return f;
}

/* The frame a call of procedure code starts with: the captured values on
   top (states from the creating frame, or none), the parameters below. */
Frame *procedure_frame(Scheme_Closure_Compilation_Data *data, Frame *outer, int cells) {
  int cs = data->closure_size, n = data->num_params;
  if (cs < 0 || n < 0 || cells < 0 || cells > n) return nullptr;
  if ((data->so.keyex & CLOS_HAS_REST) && n < 1) return nullptr;
  if (data->max_let_depth < cs + n) return nullptr;
  if (cs && (!outer || !data->closure_map)) return nullptr;
  Frame *f = new_frame(data->max_let_depth);
  for (int i = 0; i < n; i++) f->slots[n - 1 - i] = i < cells ? SLOT_CELL : SLOT_VALUE;
  for (int j = 0; j < cs; j++) {
    unsigned char *s = slot_at(outer, data->closure_map[j]);
    if (!s || *s == SLOT_EMPTY) return nullptr;
    f->slots[cs + n - 1 - j] = *s;
  }
  f->depth = cs + n;
  return f;
}

bool pairp(Scheme_Object *o) { return o && !SCHEME_INTP(o) && SCHEME_PAIRP(o); }

struct Check_Park {
  Scheme_Code_Check *ck;
  Scheme_Object *expr;
};

Scheme_Object *check_expr_k();

}  // namespace

struct Scheme_Code_Check {
  Frame *frame;
};

namespace {

bool check_in(Frame *f, Scheme_Object *expr) {
  /* in collector memory: a deep walk continues after the native stack has
     been copied away */
  Scheme_Code_Check *ck = MALLOC_ONE(Scheme_Code_Check);
  ck->frame = f;
  return scheme_check_expr(ck, expr);
}

Scheme_Object *check_expr_k() {
  Scheme_Thread *p = scheme_current_thread;
  Check_Park *park = (Check_Park *)p->ku_extra[0];
  p->ku_extra[0] = nullptr;
  return scheme_check_expr(park->ck, park->expr) ? scheme_true : scheme_false;
}

/* Both arms of a branch start from the state after the test; after the
   branch each slot holds what both arms leave it holding at least. */
bool check_branch(Scheme_Code_Check *ck, Scheme_Branch_Rec *b) {
  Frame *f = ck->frame;
  if (!scheme_check_expr(ck, b->test)) return false;
  int depth = f->depth;
  unsigned char *before = (unsigned char *)scheme_malloc_atomic(depth ? depth : 1);
  memcpy(before, f->slots, depth);
  if (!scheme_check_expr(ck, b->tbranch)) return false;
  unsigned char *after_t = (unsigned char *)scheme_malloc_atomic(depth ? depth : 1);
  memcpy(after_t, f->slots, depth);
  memcpy(f->slots, before, depth);
  if (!scheme_check_expr(ck, b->fbranch)) return false;
  for (int i = 0; i < depth; i++)
    if (after_t[i] < f->slots[i]) f->slots[i] = after_t[i];
  return true;
}

/* Whether value i of the c values of expr is made a cell: the "b" nodes
   wrapped around the expression box one value each. */
bool boxes_result(Scheme_Object *expr, long c, long i) {
  static Scheme_Syntax_Executer box_value;
  if (!box_value) box_value = scheme_find_syntax_executor(scheme_intern_symbol("b"));
  while (expr && SCHEME_HAS_TYPE(expr, scheme_syntax_type) &&
         (Scheme_Syntax_Executer)((Scheme_Syntax_Node *)expr)->f == box_value) {
    Scheme_Object *data = ((Scheme_Syntax_Node *)expr)->data;
    if (!pairp(data) || !SCHEME_INTP(SCHEME_CAR(data))) return false;
    if (c == 1 || SCHEME_INT_VAL(SCHEME_CAR(data)) == i) return true;
    expr = SCHEME_CDR(data);
  }
  return false;
}

bool check_let_value(Scheme_Code_Check *ck, Scheme_Let_Value *lv) {
  Frame *f = ck->frame;
  long c = lv->so.keyex, pos = lv->position;
  if (c < 0 || pos < 0 || pos + c > f->depth) return false;
  if (!scheme_check_expr(ck, lv->value)) return false;
  for (long i = 0; i < c; i++) {
    unsigned char *s = slot_at(f, pos + i);
    if (lv->autobox) {
      if (*s != SLOT_CELL) return false;
    } else {
      *s = boxes_result(lv->value, c, i) ? SLOT_CELL : SLOT_VALUE;
    }
  }
  return scheme_check_expr(ck, lv->body);
}

bool check_letrec(Scheme_Code_Check *ck, Scheme_Letrec *lr) {
  Frame *f = ck->frame;
  long c = lr->so.keyex;
  if (c < 0 || c > f->depth) return false;
  for (long i = 0; i < c; i++) *slot_at(f, i) = SLOT_VALUE;
  for (long i = 0; i < c; i++)
    if (!scheme_check_closure_code(ck, lr->procs[i], 0)) return false;
  return scheme_check_expr(ck, lr->body);
}

bool check_application(Scheme_Code_Check *ck, Scheme_App_Rec *app) {
  Frame *f = ck->frame;
  long n = app->so.keyex;
  /* the argument slots are filled only when the call is made */
  if (!push(f, n, SLOT_EMPTY)) return false;
  for (long i = 0; i <= n; i++)
    if (!scheme_check_expr(ck, app->args[i])) return false;
  f->depth -= (int)n;
  return true;
}

/* ------------------------------------------------ core syntax checkers */

int check_first(Scheme_Object *data, Scheme_Code_Check *ck) {
  return pairp(data) && scheme_check_expr(ck, SCHEME_CAR(data));
}

int check_second(Scheme_Object *data, Scheme_Code_Check *ck) {
  return pairp(data) && pairp(SCHEME_CDR(data)) && scheme_check_expr(ck, SCHEME_CADR(data));
}

int check_nothing(Scheme_Object *, Scheme_Code_Check *) { return 1; }

int check_case_lambda(Scheme_Object *data, Scheme_Code_Check *ck) {
  if (!SCHEME_HAS_TYPE(data, scheme_case_lambda_sequence_type)) return 0;
  Scheme_Case_Lambda_Code *c = (Scheme_Case_Lambda_Code *)data;
  for (int i = 0; i < c->so.keyex; i++) {
    Scheme_Object *cl = c->array[i];
    /* a closure that captures nothing was checked when it was read */
    if (SCHEME_CLOSUREP(cl)) continue;
    if (!scheme_check_closure_code(ck, cl, 0)) return 0;
  }
  return 1;
}

int check_begin0(Scheme_Object *data, Scheme_Code_Check *ck) {
  if (!SCHEME_HAS_TYPE(data, scheme_begin0_sequence_type)) return 0;
  Scheme_Sequence *s = (Scheme_Sequence *)data;
  if (s->so.keyex < 1) return 0;
  for (int i = 0; i < s->so.keyex; i++)
    if (!scheme_check_expr(ck, s->array[i])) return 0;
  return 1;
}

/* (position . code): the slot at position is made a cell, then code runs */
int check_box_arg(Scheme_Object *data, Scheme_Code_Check *ck) {
  if (!pairp(data) || !SCHEME_INTP(SCHEME_CAR(data))) return 0;
  unsigned char *s = slot_at(ck->frame, SCHEME_INT_VAL(SCHEME_CAR(data)));
  if (!s || *s == SLOT_EMPTY) return 0;
  *s = SLOT_CELL;
  return scheme_check_expr(ck, SCHEME_CDR(data));
}

/* (index . code): code's value (or one of its values) is boxed */
int check_box_value(Scheme_Object *data, Scheme_Code_Check *ck) {
  return pairp(data) && SCHEME_INTP(SCHEME_CAR(data)) && scheme_check_expr(ck, SCHEME_CDR(data));
}

void install_core_checkers() {
  core_checkers_ready = true;
  struct Core {
    const char *tag;
    Scheme_Syntax_Checker c;
  } core[] = {{"d", check_first},  {"!", check_second},       {"dm", check_first},   {"di", check_first},
              {"dn", check_first}, {"cl", check_case_lambda}, {"v", check_nothing},  {"e", check_nothing},
              {"0", check_begin0}, {"be", check_box_arg},     {"b", check_box_value}};
  for (const Core &k : core) {
    Scheme_Syntax_Executer f = scheme_find_syntax_executor(scheme_intern_symbol(k.tag));
    bool registered = false;
    for (int i = 0; i < checker_count; i++) registered = registered || checkers[i].f == f;
    if (!registered) add_checker(f, k.c);
  }
}

}  // namespace

extern "C" void scheme_register_syntax_checker(Scheme_Syntax_Executer f, Scheme_Syntax_Checker c) { add_checker(f, c); }

extern "C" int scheme_check_slot(Scheme_Code_Check *ck, long pos, int cell) {
  unsigned char *s = slot_at(ck->frame, pos);
  if (!s) return 0;
  return cell ? *s == SLOT_CELL : *s != SLOT_EMPTY;
}

extern "C" int scheme_check_closure_code(Scheme_Code_Check *ck, Scheme_Object *code, int cells) {
  if (!code || !SCHEME_HAS_TYPE(code, scheme_unclosed_procedure_type)) return 0;
  Scheme_Closure_Compilation_Data *data = (Scheme_Closure_Compilation_Data *)code;
  Frame *f = procedure_frame(data, ck->frame, cells);
  return f && check_in(f, data->code);
}

extern "C" int scheme_check_expr(Scheme_Code_Check *ck, Scheme_Object *expr) {
  if (scheme_stack_too_deep()) {
    Check_Park *park = MALLOC_ONE(Check_Park);
    park->ck = ck;
    park->expr = expr;
    scheme_current_thread->ku_extra[0] = (Scheme_Object *)park;
    return SCHEME_TRUEP(scheme_handle_stack_overflow(check_expr_k));
  }
  if (!expr) return 0;
  if (SCHEME_INTP(expr)) return 1;
  Frame *f = ck->frame;
  switch (SCHEME_TYPE(expr)) {
    case scheme_local_type: return scheme_check_slot(ck, SCHEME_LOCAL_POS(expr), 0);
    case scheme_local_unbox_type: return scheme_check_slot(ck, SCHEME_LOCAL_POS(expr), 1);
    case scheme_syntax_type: {
      Scheme_Syntax_Node *n = (Scheme_Syntax_Node *)expr;
      Scheme_Syntax_Checker c = find_checker((Scheme_Syntax_Executer)n->f);
      return c ? c(n->data, ck) : 1;
    }
    case scheme_application_type: return check_application(ck, (Scheme_App_Rec *)expr);
    case scheme_sequence_type: {
      Scheme_Sequence *s = (Scheme_Sequence *)expr;
      if (s->so.keyex < 1) return 0;
      for (int i = 0; i < s->so.keyex; i++)
        if (!scheme_check_expr(ck, s->array[i])) return 0;
      return 1;
    }
    case scheme_branch_type: return check_branch(ck, (Scheme_Branch_Rec *)expr);
    case scheme_unclosed_procedure_type: return scheme_check_closure_code(ck, expr, 0);
    case scheme_let_value_type: return check_let_value(ck, (Scheme_Let_Value *)expr);
    case scheme_let_void_type: {
      Scheme_Let_Void *lv = (Scheme_Let_Void *)expr;
      if (!push(f, lv->so.keyex, lv->autobox ? SLOT_CELL : SLOT_VALUE)) return 0;
      if (!scheme_check_expr(ck, lv->body)) return 0;
      f->depth -= lv->so.keyex;
      return 1;
    }
    case scheme_letrec_type: return check_letrec(ck, (Scheme_Letrec *)expr);
    case scheme_let_one_type: {
      Scheme_Let_One *lo = (Scheme_Let_One *)expr;
      /* the slot holds #<undefined> while the value is computed */
      if (!push(f, 1, SLOT_VALUE)) return 0;
      if (!scheme_check_expr(ck, lo->value)) return 0;
      *slot_at(f, 0) = SLOT_VALUE;
      if (!scheme_check_expr(ck, lo->body)) return 0;
      f->depth -= 1;
      return 1;
    }
    case scheme_with_cont_mark_type: {
      Scheme_With_Continuation_Mark *w = (Scheme_With_Continuation_Mark *)expr;
      return scheme_check_expr(ck, w->key) && scheme_check_expr(ck, w->val) && scheme_check_expr(ck, w->body);
    }
    default:
      /* a constant; a closure in code captures nothing and was checked
         when it was read */
      return 1;
  }
}

extern "C" int scheme_check_top_code(Scheme_Object *code, int max_depth) {
  return max_depth >= 0 && check_in(new_frame(max_depth), code);
}

extern "C" int scheme_check_procedure_body(Scheme_Closure_Compilation_Data *data) {
  Frame *f = procedure_frame(data, nullptr, 0);
  return f && check_in(f, data->code);
}
