/* The printer: write mode (readable) and display mode (raw characters),
   optionally cut to a maximum length, with graph labels for shared or
   cyclic pairs, vectors, boxes and structures. */
#include <string.h>

#include "scheme_value.h"
#include "io/print.h"
#include "core/error.h"
#include "core/eval.h"
#include "core/object.h"
#include "core/parameter.h"
#include "core/primitive_table.h"
#include "core/procedure.h"
#include "core/structure.h"
#include "core/thread.h"
#include "core/type.h"
#include "core/unit.h"
#include "data/number_text.h"
#include "data/symbol.h"
#include "io/compiled_code.h"
#include "io/graph.h"
#include "io/port.h"
#include "io/port_primitives.h"

namespace {

// Turns a Scheme value into text, kept in a buffer for the caller or sent to an output port. The
// entry points go through print_to_port or straight to scheme_print_to_buffer, which starts a
// top-level run when none is active. print_to_buffer then fills one Print_State from the
// parameters, assigns graph labels if needed and calls print_value, which recurses through
// compound data. Characters pass through append, which grows the buffer, cuts at the limit or
// flushes to the port. The state is shared by the whole print and lives in collector memory,
// because deep data continues on another stack.
struct Print_State {
  char *buf; /* pointer-free; null: characters are only counted */
  long len, cap;
  long maxl; /* 0: unlimited */
  Scheme_Object *port;
  bool write, graph, pstruct, pbox, pveclen, bar;
  Scheme_Mark_Table *labels;
  bool done;
  int nest;
  long counter; /* next label number + 2 */
};

inline bool compound(Print_State *pp, Scheme_Object *o) { return scheme_graph_node(o, pp->pbox, pp->pstruct); }

// Empties the buffer in mid-print and moves the port position by the same amount, so the caller
// later adds only the length of what is still buffered.
void flush_to_port(Print_State *pp) {
  if (pp->len) {
    Scheme_Output_Port *op = (Scheme_Output_Port *)pp->port;
    op->write_string(pp->buf, 0, pp->len, op);
    op->position += pp->len;
    pp->len = 0;
  }
}

// Once done is set, further text is dropped, so callers can go on and close their parentheses
// without checking.
void append(Print_State *pp, const char *s, long n) {
  if (pp->done || n <= 0) return;
  SCHEME_USE_FUEL(n);
  // With a limit nothing is flushed, so len counts the whole text. For maxl 10, len 8 and n 5, two
  // characters are copied and len ends at 10. Text of exactly maxl characters is not cut.
  if (pp->maxl && pp->len + n > pp->maxl) {
    long k = pp->maxl - pp->len;
    n = k; /* fill up to the maximum, then mark the cut */
    pp->done = true;
  }
  // The extra 1 keeps room for the final zero byte. From cap 50 and len 48, adding 10 characters
  // doubles cap to 100; adding 200 needs 249, more than 100, so cap becomes 100 + 201 = 301.
  if (pp->len + n + 1 > pp->cap) {
    long cap = (pp->len + n + 1 > 2 * pp->cap) ? 2 * pp->cap + n + 1 : 2 * pp->cap;
    char *b = (char *)scheme_malloc_atomic(cap);
    memcpy(b, pp->buf, pp->len);
    pp->buf = b;
    pp->cap = cap;
  }
  memcpy(pp->buf + pp->len, s, n);
  pp->len += n;
  if (pp->done) {
    // The last three characters become dots, so the mark counts towards the limit: at len 10,
    // indexes 7 to 9 are overwritten.
    for (long i = pp->len - 3; i < pp->len; i++)
      if (i >= 0) pp->buf[i] = '.';
    return;
  }
  // Long unlimited output leaves in pieces of just over 500 characters or more. A limited print
  // must stay in the buffer, since the dots may overwrite its end.
  if (!pp->maxl && pp->port && pp->len > 500) flush_to_port(pp);
}

inline void append_str(Print_State *pp, const char *s) { append(pp, s, (long)strlen(s)); }

/* The continuations on a fresh stack take their arguments from the thread
   record: the old stack is copied away while they run, so nothing there
   may be referred to. */
void park(Print_State *pp, Scheme_Object *o, Scheme_Mark_Table *t) {
  Scheme_Thread *p = scheme_current_thread;
  p->ku_extra[0] = (Scheme_Object *)pp;
  p->ku_extra[1] = o;
  p->ku_extra[2] = (Scheme_Object *)t;
}

void unpark(Print_State **pp, Scheme_Object **o, Scheme_Mark_Table **t) {
  Scheme_Thread *p = scheme_current_thread;
  *pp = (Print_State *)p->ku_extra[0];
  *o = p->ku_extra[1];
  *t = (Scheme_Mark_Table *)p->ku_extra[2];
  // A deeper overflow uses the same slots, so they are read out and cleared before printing goes
  // on.
  p->ku_extra[0] = p->ku_extra[1] = p->ku_extra[2] = nullptr;
}

/* ---------------------------------------------------------- one value */

void print_value(Print_State *pp, Scheme_Object *o);

Scheme_Object *print_value_k() {
  Print_State *pp;
  Scheme_Object *o;
  Scheme_Mark_Table *t;
  unpark(&pp, &o, &t);
  // nest stood at a multiple of 20 when the stack was switched; this call raises it by one more,
  // so the depth check is not repeated at once.
  print_value(pp, o);
  return scheme_void;
}

/* True when o has a label (written or not). */
bool labelled(Print_State *pp, Scheme_Object *o) {
  if (!pp->labels || !compound(pp, o)) return false;
  long m = scheme_mark_table_get(pp->labels, o);
  // Values from 2 up are labels still to be written, negative ones have been written already;
  // anything else means the object needs no label.
  return m >= 2 || m < 0;
}

void print_string(Print_State *pp, Scheme_Object *s) {
  const char *c = SCHEME_STR_VAL(s);
  long n = SCHEME_STRLEN_VAL(s);
  if (!pp->write) {
    append(pp, c, n);
    return;
  }
  append(pp, "\"", 1);
  // Runs without special characters are copied whole. An escaped character starts the next run:
  // for a"b the pieces are a, then a backslash, then "b. Only the double quote and the backslash
  // are escaped; a newline goes out as it is.
  long start = 0;
  for (long i = 0; i < n; i++) {
    if (c[i] == '"' || c[i] == '\\') {
      append(pp, c + start, i - start);
      append(pp, "\\", 1);
      start = i;
    }
  }
  append(pp, c + start, n - start);
  append(pp, "\"", 1);
}

void print_char(Print_State *pp, int c) {
  char ch = (char)c;
  if (!pp->write) {
    append(pp, &ch, 1);
    return;
  }
  const char *name = nullptr;
  switch (c) {
    case 0: name = "#\\nul"; break;
    case 8: name = "#\\backspace"; break;
    case 9: name = "#\\tab"; break;
    case 10: name = "#\\newline"; break;
    case 11: name = "#\\vtab"; break;
    case 12: name = "#\\page"; break;
    case 13: name = "#\\return"; break;
    case 32: name = "#\\space"; break;
    case 127: name = "#\\rubout"; break;
  }
  if (name) {
    append_str(pp, name);
  } else {
    append(pp, "#\\", 2);
    append(pp, &ch, 1);
  }
}

// Gives #<word:name>, or #<word> when name is null. The length is passed in because some lookups
// return it beside the name.
void print_named(Print_State *pp, const char *word, const char *name, long nlen) {
  append(pp, "#<", 2);
  append_str(pp, word);
  if (name) {
    append(pp, ":", 1);
    append(pp, name, nlen);
  }
  append(pp, ">", 1);
}

void print_pair(Print_State *pp, Scheme_Object *o) {
  append(pp, "(", 1);
  print_value(pp, SCHEME_CAR(o));
  o = SCHEME_CDR(o);
  // The spine is walked in a loop, so a long list adds no nesting; only its elements recurse. A
  // labelled tail ends the loop, because its label can be written only in front of a datum of its
  // own.
  while (SCHEME_PAIRP(o) && !labelled(pp, o) && !pp->done) {
    append(pp, " ", 1);
    print_value(pp, SCHEME_CAR(o));
    o = SCHEME_CDR(o);
  }
  // Covers improper ends and labelled tails. A pair whose cdr is itself prints as #0=(1 . #0#):
  // the tail has a label, so it goes through print_value after the dot.
  if (!SCHEME_NULLP(o)) {
    append(pp, " . ", 3);
    print_value(pp, o);
  }
  append(pp, ")", 1);
}

void print_vector(Print_State *pp, Scheme_Object *o) {
  int n = SCHEME_VEC_SIZE(o);
  Scheme_Object **els = SCHEME_VEC_ELS(o);
  int shown = n;
  // The length prefix lets the repeated end be left out, as read_vector fills with the last value.
  // For 1 2 2 2, shown drops from 4 to 2 and the text is #4(1 2). Elements are compared by
  // identity, so equal but distinct objects are all printed. At least one element stays unless the
  // vector is empty.
  if (pp->write && pp->pveclen) {
    char b[32];
    scheme_sprintf(b, sizeof(b), "#%d(", n);
    append_str(pp, b);
    while (shown > 1 && els[shown - 2] == els[n - 1]) shown--;
  } else {
    append(pp, "#(", 2);
  }
  for (int i = 0; i < shown && !pp->done; i++) {
    if (i) append(pp, " ", 1);
    print_value(pp, els[i]);
  }
  append(pp, ")", 1);
}

void print_value(Print_State *pp, Scheme_Object *o) {
  if (pp->done) return;
  // The stack is tested at every twentieth level only. On overflow the same value is printed again
  // by print_value_k, and the level counted here is taken back afterwards.
  if (++pp->nest % 20 == 0 && scheme_stack_too_deep()) {
    park(pp, o, nullptr);
    scheme_handle_stack_overflow(print_value_k);
    pp->nest--;
    return;
  }
  char b[64];
  if (pp->labels && compound(pp, o)) {
    long m = scheme_mark_table_get(pp->labels, o);
    if (m >= 2) {
      scheme_sprintf(b, sizeof(b), "#%ld=", m - 2);
      append_str(pp, b);
      // The sign must change before the contents are printed, so that a reference back from inside
      // finds a negative mark and writes #n# instead of descending again. Mark 2 gives #0=, and
      // then -2 gives #0#.
      scheme_mark_table_set(pp->labels, o, -m);
    } else if (m < 0) {
      scheme_sprintf(b, sizeof(b), "#%ld#", -m - 2);
      append_str(pp, b);
      pp->nest--;
      return;
    }
  }
  // Small integers carry no object header, so they must be handled before the type is read.
  if (SCHEME_INTP(o)) {
    scheme_sprintf(b, sizeof(b), "%ld", (long)SCHEME_INT_VAL(o));
    append_str(pp, b);
    pp->nest--;
    return;
  }
  int type = _SCHEME_TYPE(o);
  switch (type) {
    case scheme_bignum_type:
    case scheme_rational_type:
    case scheme_double_type:
    case scheme_complex_izi_type:
    case scheme_complex_type: append_str(pp, scheme_number_to_string(10, o)); break;
    case scheme_string_type: print_string(pp, o); break;
    case scheme_char_type: print_char(pp, SCHEME_CHAR_VAL(o)); break;
    case scheme_symbol_type:
      if (pp->write) {
        long len;
        const char *t = scheme_symbol_text_for_output(o, &len, pp->bar ? 2 : 4);
        append(pp, t, len);
      } else {
        append(pp, SCHEME_SYM_VAL(o), SCHEME_SYM_LEN(o));
      }
      break;
    case scheme_null_type: append(pp, "()", 2); break;
    case scheme_true_type: append(pp, "#t", 2); break;
    case scheme_false_type: append(pp, "#f", 2); break;
    case scheme_pair_type: print_pair(pp, o); break;
    case scheme_vector_type: print_vector(pp, o); break;
    case scheme_box_type:
      // With box printing off the content is not visited; compound gets the same flag, so
      // labelling and printing agree on what is entered.
      if (pp->pbox) {
        append(pp, "#&", 2);
        print_value(pp, SCHEME_BOX_VAL(o));
      } else {
        append_str(pp, "#<box>");
      }
      break;
    case scheme_structure_type: {
      Scheme_Structure *s = (Scheme_Structure *)o;
      Scheme_Object *name = s->stype->name;
      // With struct printing on, the slots follow the type name inside #( and ); otherwise only
      // the name is shown, as #<name>.
      if (pp->pstruct) {
        append(pp, "#(", 2);
        append(pp, SCHEME_SYM_VAL(name), SCHEME_SYM_LEN(name));
        for (int i = 0; i < s->stype->num_slots && !pp->done; i++) {
          append(pp, " ", 1);
          print_value(pp, s->slots[i]);
        }
        append(pp, ")", 1);
      } else {
        append(pp, "#<", 2);
        append(pp, SCHEME_SYM_VAL(name), SCHEME_SYM_LEN(name));
        append(pp, ">", 1);
      }
      break;
    }
    case scheme_prim_type:
      print_named(pp, "primitive", ((Scheme_Primitive_Proc *)o)->name,
                  ((Scheme_Primitive_Proc *)o)->name ? (long)strlen(((Scheme_Primitive_Proc *)o)->name) : 0);
      break;
    case scheme_closed_prim_type: {
      const char *name = ((Scheme_Closed_Primitive_Proc *)o)->name;
      if (!name) {
        append_str(pp, "#<primitive-closure>");
      } else if (o->keyex & 0x200) {
        append(pp, "#<", 2);
        append_str(pp, name);
        append(pp, ">", 1);
      } else if (o->keyex & 4) {
        print_named(pp, "struct-procedure", name, (long)strlen(name));
      } else {
        print_named(pp, "primitive", name, (long)strlen(name));
      }
      break;
    }
    case scheme_closure_type:
    case scheme_case_closure_type:
    case scheme_closure_form_type: {
      int len = 0;
      // len stays 0 if the lookup sets no length, and then strlen measures the name. The class,
      // interface and unit cases below follow the same pattern.
      const char *name = scheme_get_procedure_name(o, &len, 0);
      print_named(pp, "procedure", name, name ? (len > 0 ? len : (long)strlen(name)) : 0);
      break;
    }
    case scheme_object_type: {
      int len = 0;
      const char *name = scheme_get_class_name(((Scheme_Object **)o)[1], &len);
      print_named(pp, "object", name, name ? (len > 0 ? len : (long)strlen(name)) : 0);
      break;
    }
    case scheme_class_type: {
      int len = 0;
      const char *name = scheme_get_class_name(o, &len);
      print_named(pp, "class", name, name ? (len > 0 ? len : (long)strlen(name)) : 0);
      break;
    }
    case scheme_interface_type: {
      int len = 0;
      const char *name = scheme_get_interface_name(o, &len);
      print_named(pp, "interface", name, name ? (len > 0 ? len : (long)strlen(name)) : 0);
      break;
    }
    case scheme_unit_type: {
      int len = 0;
      const char *name = scheme_get_unit_name(o, &len);
      print_named(pp, "unit", name, name ? (len > 0 ? len : (long)strlen(name)) : 0);
      break;
    }
    case scheme_input_port_type:
    case scheme_output_port_type: {
      Scheme_Object *kind = SCHEME_INPORTP(o) ? ((Scheme_Input_Port *)o)->kind : ((Scheme_Output_Port *)o)->kind;
      append(pp, "#", 1);
      append(pp, SCHEME_SYM_VAL(kind), SCHEME_SYM_LEN(kind));
      break;
    }
    case scheme_compilation_top_type: {
      long len;
      char *bytes = scheme_write_compiled(o, &len);
      append(pp, bytes, len);
      break;
    }
    default: {
      const char *tn = scheme_get_type_name(type);
      append(pp, "#", 1);
      append_str(pp, tn ? tn : "<unknown>");
      break;
    }
  }
  pp->nest--;
}

// Without a config, or with the parameter unset, the default given by the caller applies.
bool flag_of(Scheme_Config *config, int slot, bool dflt) {
  Scheme_Object *v = config ? scheme_get_param(config, slot) : nullptr;
  return v ? SCHEME_TRUEP(v) : dflt;
}

}  // namespace

namespace {

char *print_to_buffer(Scheme_Object *obj, long *len, int write, Scheme_Object *port, long maxl, Scheme_Config *config);

// Carries the arguments into print_call_k and the result and length back out. It is allocated
// rather than kept on the stack, since its address passes through the thread record.
struct Print_Call {
  Scheme_Object *obj, *port;
  Scheme_Config *config;
  long maxl, len;
  int write;
  char *result;
};

Scheme_Object *print_call_k() {
  Scheme_Thread *p = scheme_current_thread;
  Print_Call *c = (Print_Call *)p->ku_extra[0];
  p->ku_extra[0] = nullptr;
  c->result = print_to_buffer(c->obj, &c->len, c->write, c->port, c->maxl, c->config);
  return scheme_void;
}

}  // namespace

// Given a port and no limit, the returned text is only the part not yet flushed, and the caller
// must still write it. With a null port or an effective limit it is the complete text.
extern "C" char *scheme_print_to_buffer(Scheme_Object *obj, long *len, int write, Scheme_Object *port, long maxl,
                                        Scheme_Thread *, Scheme_Config *config) {
  Scheme_Thread *p = scheme_current_thread;
  /* Outside the evaluator, run where deep data can go on a fresh stack. */
  if (!p || p->overflow_set) return print_to_buffer(obj, len, write, port, maxl, config);
  Print_Call *c = MALLOC_ONE(Print_Call);
  c->obj = obj;
  c->port = port;
  c->config = config;
  c->maxl = maxl;
  c->write = write;
  p->ku_extra[0] = (Scheme_Object *)c;
  scheme_top_level_run(print_call_k, 1);
  if (len) *len = c->len;
  return c->result;
}

namespace {

char *print_to_buffer(Scheme_Object *obj, long *len, int write, Scheme_Object *port, long maxl, Scheme_Config *config) {
  Print_State *pp = MALLOC_ONE(Print_State);
  pp->cap = 50;
  pp->buf = (char *)scheme_malloc_atomic(pp->cap);
  pp->len = 0;
  // Limits of 1 to 3 count as no limit: the cut needs three dots and at least one character before
  // them.
  pp->maxl = maxl >= 4 ? maxl : 0;
  pp->port = port;
  pp->write = write != 0;
  pp->graph = flag_of(config, MZCONFIG_PRINT_GRAPH, false);
  pp->pstruct = flag_of(config, MZCONFIG_PRINT_STRUCT, false);
  pp->pbox = flag_of(config, MZCONFIG_PRINT_BOX, true);
  pp->pveclen = flag_of(config, MZCONFIG_PRINT_VEC_SHORTHAND, true);
  pp->bar = flag_of(config, MZCONFIG_CAN_READ_PIPE_QUOTE, true);
  pp->labels = nullptr;
  pp->done = false;
  pp->nest = 0;

  bool labels = pp->graph;
  // Even with print-graph off, cyclic data needs labels, or printing would not end. Data that is
  // merely shared is then written out at every place it occurs.
  if (!labels && compound(pp, obj)) labels = scheme_graph_cyclic(obj, pp->pbox, pp->pstruct);
  if (labels) {
    pp->labels = scheme_make_mark_table(101);
    pp->counter = 2;
    scheme_graph_assign_labels(obj, pp->pbox, pp->pstruct, pp->labels, &pp->counter);
  }

  print_value(pp, obj);
  // append keeps a byte free for this zero, which is not counted in len.
  pp->buf[pp->len < pp->cap ? pp->len : pp->cap - 1] = 0;
  if (pp->len >= pp->cap) {
    char *b = (char *)scheme_malloc_atomic(pp->len + 1);
    memcpy(b, pp->buf, pp->len);
    b[pp->len] = 0;
    pp->buf = b;
  }
  if (len) *len = pp->len;
  return pp->buf;
}

}  // namespace

namespace {

// A port with its own handler for the chosen form gets the value through the port primitives;
// otherwise the text is made here and written directly.
void print_to_port(Scheme_Object *obj, Scheme_Object *port, long maxl, bool write) {
  Scheme_Output_Port *op = (Scheme_Output_Port *)port;
  Scheme_Object *handler = write ? op->write_handler : op->display_handler;
  if (handler) {
    Scheme_Object *a[2] = {obj, port};
    if (maxl <= 0) {
      if (write)
        scheme_port_write(2, a);
      else
        scheme_port_display(2, a);
      return;
    }
    // A handler cannot be told the limit, so it prints to a string port first and the text is cut
    // afterwards. Both handlers are copied, so printing in either form on the temporary port uses
    // the same handlers as the real one.
    Scheme_Object *sp = scheme_make_string_output_port();
    a[1] = sp;
    ((Scheme_Output_Port *)sp)->write_handler = op->write_handler;
    ((Scheme_Output_Port *)sp)->display_handler = op->display_handler;
    if (write)
      scheme_port_write(2, a);
    else
      scheme_port_display(2, a);
    long len;
    char *s = scheme_get_sized_string_output(sp, &len);
    // Same cut as in append: 25 characters with maxl 10 give 7 characters and three dots.
    if (maxl >= 4 && len > maxl) {
      len = maxl;
      memcpy(s + len - 3, "...", 3);
    }
    scheme_write_port_string(s, 0, len, port);
    return;
  }
  if (op->closed) scheme_raise_closed_port(write ? "write" : "display", port, 1);
  long len;
  char *s = scheme_print_to_buffer(obj, &len, write, port, maxl, scheme_current_thread, scheme_current_config());
  // Nothing may be left, as with an empty string in display mode.
  if (len) {
    op->write_string(s, 0, len, op);
    op->position += len;
  }
}

}  // namespace

extern "C" {

void scheme_internal_write(Scheme_Object *obj, Scheme_Object *port, Scheme_Config *config) {
  Scheme_Output_Port *op = (Scheme_Output_Port *)port;
  // The check has to come before printing, because long text reaches the port while it is still
  // being produced.
  if (op->closed) scheme_raise_closed_port("write", port, 1);
  long len;
  char *s = scheme_print_to_buffer(obj, &len, 1, port, 0, scheme_current_thread, config);
  if (len) {
    op->write_string(s, 0, len, op);
    op->position += len;
  }
}

void scheme_internal_display(Scheme_Object *obj, Scheme_Object *port, Scheme_Config *config) {
  Scheme_Output_Port *op = (Scheme_Output_Port *)port;
  if (op->closed) scheme_raise_closed_port("display", port, 1);
  long len;
  char *s = scheme_print_to_buffer(obj, &len, 0, port, 0, scheme_current_thread, config);
  if (len) {
    op->write_string(s, 0, len, op);
    op->position += len;
  }
}

void scheme_write(Scheme_Object *obj, Scheme_Object *port) { print_to_port(obj, port, 0, true); }
void scheme_display(Scheme_Object *obj, Scheme_Object *port) { print_to_port(obj, port, 0, false); }
void scheme_write_limited(Scheme_Object *obj, Scheme_Object *port, long maxl) { print_to_port(obj, port, maxl, true); }
void scheme_display_limited(Scheme_Object *obj, Scheme_Object *port, long maxl) {
  print_to_port(obj, port, maxl, false);
}

char *scheme_write_to_string_limited(Scheme_Object *obj, long *len, long maxl) {
  // The null port keeps append from flushing, so the whole text is returned.
  return scheme_print_to_buffer(obj, len, 1, nullptr, maxl, scheme_current_thread, scheme_current_config());
}
char *scheme_display_to_string_limited(Scheme_Object *obj, long *len, long maxl) {
  return scheme_print_to_buffer(obj, len, 0, nullptr, maxl, scheme_current_thread, scheme_current_config());
}
char *scheme_write_to_string(Scheme_Object *obj, long *len) { return scheme_write_to_string_limited(obj, len, 0); }
char *scheme_display_to_string(Scheme_Object *obj, long *len) { return scheme_display_to_string_limited(obj, len, 0); }
char *scheme_write_to_string_w_max(Scheme_Object *obj, long *len, long maxl) {
  return scheme_write_to_string_limited(obj, len, maxl);
}
void scheme_debug_print(Scheme_Object *obj) {
  scheme_write(obj, scheme_orig_stdout_port);
  // Flushed at once, so the text is visible even if the program stops right after.
  scheme_flush_output_port(scheme_orig_stdout_port);
}

}  // extern "C"

/* ------------------------------------------------------------ parameters */

namespace {

// These switches are read once when a print begins, so changing one affects later prints and not
// one already under way.
SCHEME_BOOLEAN_PARAMETER(print_graph, "print-graph", MZCONFIG_PRINT_GRAPH)
SCHEME_BOOLEAN_PARAMETER(print_struct, "print-struct", MZCONFIG_PRINT_STRUCT)
SCHEME_BOOLEAN_PARAMETER(print_box, "print-box", MZCONFIG_PRINT_BOX)
SCHEME_BOOLEAN_PARAMETER(print_vec, "print-vector-length", MZCONFIG_PRINT_VEC_SHORTHAND)

const Scheme_Primitive_Def print_params[] = {
    SCHEME_PARAMETER_DEF("print-graph", print_graph, MZCONFIG_PRINT_GRAPH),
    SCHEME_PARAMETER_DEF("print-struct", print_struct, MZCONFIG_PRINT_STRUCT),
    SCHEME_PARAMETER_DEF("print-box", print_box, MZCONFIG_PRINT_BOX),
    SCHEME_PARAMETER_DEF("print-vector-length", print_vec, MZCONFIG_PRINT_VEC_SHORTHAND),
};

}  // namespace

extern "C" void scheme_init_print(Scheme_Env *env) {
  // The starting values equal the defaults print_to_buffer passes to flag_of, so printing behaves
  // the same with or without a config.
  Scheme_Config *config = scheme_current_thread ? scheme_current_thread->config : nullptr;
  scheme_set_initial_param(config, MZCONFIG_PRINT_GRAPH, scheme_false);
  scheme_set_initial_param(config, MZCONFIG_PRINT_STRUCT, scheme_false);
  scheme_set_initial_param(config, MZCONFIG_PRINT_BOX, scheme_true);
  scheme_set_initial_param(config, MZCONFIG_PRINT_VEC_SHORTHAND, scheme_true);
  scheme_add_primitives(print_params, env);
}
