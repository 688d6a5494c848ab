/* Pairs, lists, boxes and weak boxes: the native list operations and the
   list, pair and box primitives. */
#include <stdio.h>
#include <string.h>

#include "scheme_value.h"
#include "data/list.h"
#include "core/environment.h"
#include "core/error.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/primitive_table.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/arithmetic.h"
#include "data/number.h"
#include "data/number_text.h"

/* ------------------------------------------------ exact-integer arguments */

extern "C" int scheme_nonneg_exact_integer_p(Scheme_Object *o) {
  if (SCHEME_INTP(o)) return SCHEME_INT_VAL(o) >= 0;
  return SCHEME_BIGNUMP(o) && SCHEME_BIGPOS(o);
}

// The buffer comes from atomic memory because it holds text and no pointers, so the collector need
// not scan it. The 16-byte bound on snprintf keeps the fixnum digits, sign and terminator inside
// it; a bignum is printed in base 10 by scheme_number_to_string instead.
extern "C" char *scheme_exact_integer_text(Scheme_Object *o) {
  if (SCHEME_INTP(o)) {
    char *s = (char *)scheme_malloc_atomic(16);
    snprintf(s, 16, "%ld", (long)SCHEME_INT_VAL(o));
    return s;
  }
  return scheme_number_to_string(10, o);
}

/* ------------------------------------------------------------- pairs */

/* A pair when the free list of its size is empty: the collector's general
   path refills it, or collects, while car and cdr are held in this call. */
static Scheme_Object *__attribute__((noinline)) make_pair_after_refill(Scheme_Object *car, Scheme_Object *cdr) {
  return scheme_make_pair_in_line(car, cdr);
}

/* Without a frame of its own: the take from the free list, the header
   word written whole over the free list's link, car and cdr, or else a
   jump to the general path. */
extern "C" __attribute__((optimize("omit-frame-pointer"))) Scheme_Object *scheme_make_pair(Scheme_Object *car,
                                                                                           Scheme_Object *cdr) {
  Scheme_Pair *p = (Scheme_Pair *)GC_fast_take(sizeof(Scheme_Pair), GC_NORMAL);
  // The general path is reached by a call in tail position with just car and cdr, so nothing has
  // been stored yet when the collector may run.
  if (!p) return make_pair_after_refill(car, cdr);
  p->so.type = scheme_pair_type;
  // keyex is written even though it is zero: the block still carries the free list's link, and
  // setting the type alone would leave part of that link in the header.
  p->so.keyex = 0;
  p->car = car;
  p->cdr = cdr;
  return (Scheme_Object *)p;
}

// The mark goes on a pair that nobody else holds yet, so no caller sees a pair change from mutable
// to immutable. The mark covers this one pair and not the pairs reached through its cdr.
extern "C" Scheme_Object *scheme_make_immutable_pair(Scheme_Object *car, Scheme_Object *cdr) {
  Scheme_Object *p = scheme_make_pair(car, cdr);
  SCHEME_SET_IMMUTABLE(p);
  return p;
}

/* Functions behind the field macros, for callers that need an address. */
extern "C" Scheme_Object *(scheme_pair_car)(Scheme_Object *p) { return SCHEME_CAR(p); }
extern "C" Scheme_Object *(scheme_pair_cdr)(Scheme_Object *p) { return SCHEME_CDR(p); }
// No type check is made here or in scheme_pair_caddr: the caller must know that the list has at
// least two pairs, or three for caddr.
extern "C" Scheme_Object *scheme_pair_cadr(Scheme_Object *p) { return SCHEME_CADR(p); }
extern "C" Scheme_Object *scheme_pair_caddr(Scheme_Object *p) { return SCHEME_CADDR(p); }

// Conses from the last element to the first, so the list comes out in array order without a
// reversal or a tail pointer. For {a, b, c} it makes (c), (b c), (a b c). A count of 0 gives the
// empty list; the count must not be negative, since the loop stops at exactly zero.
extern "C" Scheme_Object *scheme_list_from_array(int count, Scheme_Object **values) {
  Scheme_Object *l = scheme_null;
  while (count--) l = scheme_make_pair_in_line(values[count], l);
  return l;
}

// The n elements are all #f, as placeholders to be filled in. Zero or a negative n gives the empty
// list.
extern "C" Scheme_Object *scheme_make_list_n(int n) {
  Scheme_Object *l = scheme_null;
  while (n-- > 0) l = scheme_make_pair_in_line(scheme_false, l);
  return l;
}

// Counts pairs and adds one for a tail that is not the empty list, so (1 2 . 3) gives 3 and a lone
// non-list value gives 1. There is no cycle check, so the list must end; use
// scheme_proper_list_length where it might not.
extern "C" int scheme_list_length(Scheme_Object *list) {
  int n = 0;
  while (SCHEME_PAIRP(list)) {
    n++;
    list = SCHEME_CDR(list);
  }
  if (!SCHEME_NULLP(list)) n++;
  return n;
}

// The fast pointer takes two cdrs for each one of the slow pointer, so in a cycle they meet and
// the result is -1. The walks below that have no cycle check of their own call this first, and
// treat a negative result as "not a proper list".
extern "C" int scheme_proper_list_length(Scheme_Object *list) { return scheme_proper_list_length_in_line(list); }

// Calls f on an element before recursing into the rest, so f sees the elements in list order. It
// stops quietly at the first non-pair, which is why the caller checks the list beforehand. The
// recursion is as deep as the list is long.
static Scheme_Object *map_proper(Scheme_Object *(*f)(Scheme_Object *, void *), Scheme_Object *list, void *data) {
  if (!SCHEME_PAIRP(list)) return scheme_null;
  Scheme_Object *a = f(SCHEME_CAR(list), data);
  return scheme_make_pair(a, map_proper(f, SCHEME_CDR(list), data));
}

// The whole list is checked before f is called at all, so a dotted or cyclic list is reported as a
// syntax error of `form` and f has no effects to undo.
extern "C" Scheme_Object *scheme_map_syntax_list(const char *form, Scheme_Object *(*f)(Scheme_Object *, void *),
                                                 Scheme_Object *list, void *data) {
  if (scheme_proper_list_length(list) < 0) scheme_raise_bad_syntax(form, NULL, list, "bad syntax (illegal use of `.')");
  return map_proper(f, list, data);
}

// Adapts a one-argument function to the two-argument form map_proper calls: the data argument
// carries the function pointer itself, cast back here to the type scheme_map_list was given.
static Scheme_Object *apply_plain(Scheme_Object *v, void *f) { return ((Scheme_Object * (*)(Scheme_Object *)) f)(v); }

extern "C" Scheme_Object *scheme_map_list(Scheme_Object *(*f)(Scheme_Object *), Scheme_Object *list) {
  return scheme_map_syntax_list("map", apply_plain, list, (void *)f);
}

/* Copies the proper list `list` in front of `tail`; 0 when it is not one. */
static Scheme_Object *copy_onto(Scheme_Object *list, Scheme_Object *tail) {
  // Checking before the first pair is made means that a null result comes without any partial
  // copy, and that the loop below is sure to end.
  if (scheme_proper_list_length(list) < 0) return NULL;
  // Starting with `first` at the tail makes an empty `list` return the tail itself, with nothing
  // allocated.
  Scheme_Object *first = tail, *last = NULL;
  for (; SCHEME_PAIRP(list); list = SCHEME_CDR(list)) {
    SCHEME_USE_FUEL(1);
    // The new pair points at the tail straight away and is relinked when the next one is made, so
    // the copy is a complete list at every step. Copying (1 2) onto (3) gives (1 3), then (1 2 3).
    // The tail is shared with the result, not copied.
    Scheme_Object *p = scheme_make_pair_in_line(SCHEME_CAR(list), tail);
    if (last)
      SCHEME_CDR(last) = p;
    else
      first = p;
    last = p;
  }
  return first;
}

extern "C" Scheme_Object *scheme_append_lists(Scheme_Object *list, Scheme_Object *tail) {
  Scheme_Object *r = copy_onto(list, tail);
  // A null pointer means failure here. It is distinct from the empty list, which is the object
  // scheme_null, so appending two empty lists passes this test.
  if (!r) scheme_raise_wrong_type("append", "proper list", -1, 1, &list);
  return r;
}

/* ------------------------------------------------------------- boxes */

extern "C" Scheme_Object *scheme_make_box(Scheme_Object *v) {
  Scheme_Box *b = MALLOC_ONE(Scheme_Box);
  b->so.type = scheme_box_type;
  b->val = v;
  return (Scheme_Object *)b;
}

extern "C" Scheme_Object *scheme_unbox(Scheme_Object *box) {
  if (!SCHEME_BOXP(box)) scheme_raise_wrong_type("unbox", "box", -1, 1, &box);
  return SCHEME_BOX_VAL(box);
}

// Both arguments are put in an array for the error call, so that the message is built from the
// same argument list as set_box_prim would pass, with position 0 at fault.
extern "C" void scheme_set_box(Scheme_Object *box, Scheme_Object *v) {
  if (!SCHEME_BOXP(box)) {
    Scheme_Object *a[2] = {box, v};
    scheme_raise_wrong_type("set-box!", "box", 0, 2, a);
  }
  SCHEME_BOX_VAL(box) = v;
}

// The box lives in atomic memory, so the collector does not follow val and the box alone does not
// keep v alive. The address of val is then registered as a weak reference, which lets the slot be
// cleared when v is collected. Ordinary scanned memory would make this a strong box.
extern "C" Scheme_Object *scheme_make_weak_box(Scheme_Object *v) {
  Scheme_Weak_Box *b = (Scheme_Weak_Box *)scheme_malloc_atomic(sizeof(Scheme_Weak_Box));
  b->so.type = scheme_weak_box_type;
  b->so.keyex = 0;
  b->val = v;
  scheme_weak_reference((void **)&b->val);
  return (Scheme_Object *)b;
}

/* -------------------------------------------------------- primitives */

static Scheme_Object *pair_p(int argc, Scheme_Object **argv) { return scheme_bool(SCHEME_PAIRP(argv[0])); }

static Scheme_Object *cons_prim(int argc, Scheme_Object **argv) { return scheme_make_pair(argv[0], argv[1]); }

static Scheme_Object *car_prim(int argc, Scheme_Object **argv) {
  if (!SCHEME_PAIRP(argv[0])) scheme_raise_wrong_type("car", "pair", 0, argc, argv);
  return SCHEME_CAR(argv[0]);
}

static Scheme_Object *cdr_prim(int argc, Scheme_Object **argv) {
  if (!SCHEME_PAIRP(argv[0])) scheme_raise_wrong_type("cdr", "pair", 0, argc, argv);
  return SCHEME_CDR(argv[0]);
}

// An immutable pair is refused with the same error as a non-pair. Native code that assigns through
// SCHEME_CAR does not pass this check, so it has to test for the mark itself.
static Scheme_Object *set_car_prim(int argc, Scheme_Object **argv) {
  if (!SCHEME_PAIRP(argv[0]) || SCHEME_IMMUTABLEP(argv[0]))
    scheme_raise_wrong_type("set-car!", "mutable-pair", 0, argc, argv);
  SCHEME_CAR(argv[0]) = argv[1];
  return scheme_void;
}

static Scheme_Object *set_cdr_prim(int argc, Scheme_Object **argv) {
  if (!SCHEME_PAIRP(argv[0]) || SCHEME_IMMUTABLEP(argv[0]))
    scheme_raise_wrong_type("set-cdr!", "mutable-pair", 0, argc, argv);
  SCHEME_CDR(argv[0]) = argv[1];
  return scheme_void;
}

// An already immutable pair is returned as it is. Otherwise the copy is one pair deep: car and cdr
// are shared, so the rest of a list stays mutable if it was so before.
static Scheme_Object *pair_to_immutable(int argc, Scheme_Object **argv) {
  if (!SCHEME_PAIRP(argv[0])) scheme_raise_wrong_type("pair->immutable-pair", "pair", 0, argc, argv);
  if (SCHEME_IMMUTABLEP(argv[0])) return argv[0];
  return scheme_make_immutable_pair(SCHEME_CAR(argv[0]), SCHEME_CDR(argv[0]));
}

static Scheme_Object *null_p(int argc, Scheme_Object **argv) { return scheme_bool(SCHEME_NULLP(argv[0])); }

static Scheme_Object *list_p(int argc, Scheme_Object **argv) {
  return scheme_bool(scheme_proper_list_length(argv[0]) >= 0);
}

static Scheme_Object *list_prim(int argc, Scheme_Object **argv) { return scheme_list_from_array(argc, argv); }

// The last argument becomes the tail as it stands, list or not; the table's minimum of one
// argument makes argv[argc - 1] valid. For (list* 1 2 '(3)), i runs over 1 and 0, giving (2 3) and
// then (1 2 3). A single argument is returned unchanged.
static Scheme_Object *list_star_prim(int argc, Scheme_Object **argv) {
  Scheme_Object *l = argv[argc - 1];
  for (int i = argc - 1; i--;) l = scheme_make_pair_in_line(argv[i], l);
  return l;
}

static Scheme_Object *length_prim(int argc, Scheme_Object **argv) {
  int n = scheme_proper_list_length(argv[0]);
  if (n < 0) scheme_raise_wrong_type("length", "proper list", 0, argc, argv);
  return scheme_make_integer(n);
}

// Works from the last argument to the first, so each list is copied once, directly onto the
// finished rest. The last argument is neither copied nor checked: (append 5) is 5, and (append
// '(1) 2) is (1 . 2). When several earlier arguments are improper, the rightmost of them is
// reported.
static Scheme_Object *append_prim(int argc, Scheme_Object **argv) {
  if (!argc) return scheme_null;
  Scheme_Object *r = argv[argc - 1];
  for (int i = argc - 1; i--;) {
    Scheme_Object *c = copy_onto(argv[i], r);
    if (!c) scheme_raise_wrong_type("append", "proper list", i, argc, argv);
    r = c;
  }
  return r;
}

// Joins from right to left by writing the cdr of the last pair in each earlier list. An error at
// some argument leaves the lists to its right already joined. Passing one nonempty list twice, as
// in (append! l l), links its last pair to its own start and makes it cyclic.
static Scheme_Object *append_bang_prim(int argc, Scheme_Object **argv) {
  if (!argc) return scheme_null;
  Scheme_Object *r = argv[argc - 1];
  for (int i = argc - 1; i--;) {
    Scheme_Object *l = argv[i];
    // An empty list has no last pair to write to, so it is passed over and r stays the rest built
    // so far.
    if (SCHEME_NULLP(l)) continue;
    if (scheme_proper_list_length(l) < 0) scheme_raise_wrong_type("append!", "proper list", i, argc, argv);
    Scheme_Object *last = l;
    for (;;) {
      SCHEME_USE_FUEL(1);
      // The cdr is tested before moving on, so `last` stops on the final pair and not on the empty
      // list after it. The properness check above guarantees that there is one.
      if (!SCHEME_PAIRP(SCHEME_CDR(last))) break;
      last = SCHEME_CDR(last);
    }
    // Immutability matters just for the last pair, since that is the one written; earlier pairs of
    // the list may be immutable.
    if (SCHEME_IMMUTABLEP(last)) scheme_raise_wrong_type("append!", "mutable proper list", i, argc, argv);
    SCHEME_CDR(last) = r;
    r = l;
  }
  return r;
}

// Walking forward while consing on the front reverses the order: (1 2 3) yields (1), (2 1), (3 2
// 1). The argument is left unchanged, and its elements are shared.
static Scheme_Object *reverse_prim(int argc, Scheme_Object **argv) {
  if (scheme_proper_list_length(argv[0]) < 0) scheme_raise_wrong_type("reverse", "proper list", 0, argc, argv);
  Scheme_Object *r = scheme_null;
  for (Scheme_Object *l = argv[0]; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    SCHEME_USE_FUEL(1);
    r = scheme_make_pair_in_line(SCHEME_CAR(l), r);
  }
  return r;
}

static Scheme_Object *reverse_bang_prim(int argc, Scheme_Object **argv) {
  Scheme_Object *l = argv[0];
  if (SCHEME_NULLP(l)) return scheme_null;
  if (scheme_proper_list_length(l) < 0) scheme_raise_wrong_type("reverse!", "mutable proper list", 0, argc, argv);
  // The whole list is searched for immutable pairs before the first cdr is changed, so a refused
  // list is left exactly as it was.
  for (Scheme_Object *c = l; SCHEME_PAIRP(c); c = SCHEME_CDR(c))
    if (SCHEME_IMMUTABLEP(c)) scheme_raise_wrong_type("reverse!", "mutable proper list", 0, argc, argv);
  Scheme_Object *prev = scheme_null;
  while (SCHEME_PAIRP(l)) {
    SCHEME_USE_FUEL(1);
    // The next pair must be saved before the cdr is overwritten, or the rest of the list would be
    // lost. For (1 2 3), prev grows as (1), (2 1), (3 2 1) out of the same pairs.
    Scheme_Object *next = SCHEME_CDR(l);
    SCHEME_CDR(l) = prev;
    prev = l;
    l = next;
  }
  // The result starts at the old last pair. The caller's original reference now points at the
  // final pair of the reversed list, so the returned value must be used.
  return prev;
}

/* Walk steps between fuel charges in list-tail and list-ref. */
#define LIST_FUEL_STEPS 256
/* A bignum index is walked in chunks of this many pairs. */
#define LIST_BIG_CHUNK 1000000

// `end` is where the walk ran out of pairs. The empty list there means the list was just too
// short; another value adds the note that it is not a proper list. k must be the original index,
// not the remainder left by chunking.
static void too_large(const char *name, Scheme_Object *list, Scheme_Object *k, Scheme_Object *end) {
  long len;
  char *ls = scheme_value_to_error_string(list, 2, &len);
  scheme_raise_exn(MZEXN_APPLICATION_MISMATCH, k, "%s: index %s too large for list%s: %t", name,
                   scheme_exact_integer_text(k), SCHEME_NULLP(end) ? "" : " (not a proper list)", ls, len);
}

// Shared by list-tail and list-ref, which differ in `ref`. The list is checked only as far as it
// is walked: (list-tail 5 0) returns 5, and an improper or cyclic list is accepted if it has
// enough pairs.
static Scheme_Object *do_list_tail(const char *name, int ref, int argc, Scheme_Object **argv) {
  Scheme_Object *list = argv[0], *k = argv[1];
  if (!scheme_nonneg_exact_integer_p(k)) scheme_raise_wrong_type(name, "non-negative exact integer", 1, argc, argv);

  Scheme_Object *l = list;
  long steps = 0;
  for (;;) {
    long n;
    if (SCHEME_INTP(k)) {
      n = SCHEME_INT_VAL(k);
      // A null k marks the last chunk. While k is a bignum it is reduced by one chunk a round,
      // until the remainder fits a fixnum and lands here. In practice a finite list runs out of
      // pairs long before that, and ends in too_large.
      k = NULL;
    } else {
      n = LIST_BIG_CHUNK;
      k = scheme_bin_minus(k, scheme_make_integer(LIST_BIG_CHUNK));
    }
    for (; n > 0; n--, steps++) {
      // The mask is zero at steps 0, 256, 512 and so on, so fuel is charged once per block of
      // steps. It relies on LIST_FUEL_STEPS being a power of two.
      if (!(steps & (LIST_FUEL_STEPS - 1))) SCHEME_USE_FUEL(LIST_FUEL_STEPS - 1);
      if (!SCHEME_PAIRP(l)) too_large(name, list, argv[1], l);
      l = SCHEME_CDR(l);
    }
    if (!k) break;
  }
  if (ref) {
    // list-ref needs one pair more than list-tail: for (a b) and index 2, two steps succeed and
    // leave the empty list, which has no car.
    if (!SCHEME_PAIRP(l)) too_large(name, list, argv[1], l);
    return SCHEME_CAR(l);
  }
  return l;
}

static Scheme_Object *list_tail_prim(int argc, Scheme_Object **argv) {
  return do_list_tail("list-tail", 0, argc, argv);
}

static Scheme_Object *list_ref_prim(int argc, Scheme_Object **argv) { return do_list_tail("list-ref", 1, argc, argv); }

// Nonzero means that the two objects match.
typedef int (*Compare_Fun)(Scheme_Object *, Scheme_Object *);

static void __attribute__((noinline)) not_proper(const char *name, Scheme_Object *list) {
  scheme_raise_exn(MZEXN_APPLICATION_MISMATCH, list, "%s: not a proper list: %V", name, list);
}

// Both values are turned into text first because each %t in the message takes a pointer and a
// length.
static void __attribute__((noinline)) non_pair_found(const char *name, Scheme_Object *a, Scheme_Object *list) {
  long alen, llen;
  char *as = scheme_value_to_error_string(a, 2, &alen);
  char *ls = scheme_value_to_error_string(list, 2, &llen);
  scheme_raise_exn(MZEXN_APPLICATION_MISMATCH, list, "%s: non-pair found in list: %t in %t", name, as, alen, ls, llen);
}

/* Identity, in line where memq and assq walk. */
static inline int same_object(Scheme_Object *a, Scheme_Object *b) { return a == b; }

/* In line in each primitive, so that its comparison is a direct call (or
   none, for identity). */
static inline __attribute__((always_inline)) Scheme_Object *do_member(const char *name, Compare_Fun eq,
                                                                      Scheme_Object *v, Scheme_Object *list) {
  // Returns the pair whose car matches, not the element: looking for b in (a b c) gives (b c). A
  // bad tail is reported just when the walk reaches it without a match, so (a b . c) is fine as
  // long as a or b is found.
  Scheme_Object *l = list;
  for (; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    SCHEME_USE_FUEL(1);
    if (eq(v, SCHEME_CAR(l))) return l;
  }
  if (!SCHEME_NULLP(l)) not_proper(name, list);
  return scheme_false;
}

static inline __attribute__((always_inline)) Scheme_Object *do_assoc(const char *name, Compare_Fun eq, Scheme_Object *v,
                                                                     Scheme_Object *list) {
  Scheme_Object *l = list;
  for (; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    SCHEME_USE_FUEL(1);
    Scheme_Object *a = SCHEME_CAR(l);
    // An element that is not a pair raises an error if it comes before the match; those after the
    // match are not looked at.
    if (!SCHEME_PAIRP(a)) non_pair_found(name, a, list);
    if (eq(v, SCHEME_CAR(a))) return a;
  }
  if (!SCHEME_NULLP(l)) not_proper(name, list);
  return scheme_false;
}

static Scheme_Object *memq_prim(int argc, Scheme_Object **argv) {
  return do_member("memq", same_object, argv[0], argv[1]);
}
static Scheme_Object *memv_prim(int argc, Scheme_Object **argv) {
  return do_member("memv", scheme_eqv, argv[0], argv[1]);
}
static Scheme_Object *member_prim(int argc, Scheme_Object **argv) {
  return do_member("member", scheme_equal, argv[0], argv[1]);
}
static Scheme_Object *assq_prim(int argc, Scheme_Object **argv) {
  return do_assoc("assq", same_object, argv[0], argv[1]);
}
static Scheme_Object *assv_prim(int argc, Scheme_Object **argv) {
  return do_assoc("assv", scheme_eqv, argv[0], argv[1]);
}
static Scheme_Object *assoc_prim(int argc, Scheme_Object **argv) {
  return do_assoc("assoc", scheme_equal, argv[0], argv[1]);
}

// Builds the expected-type text from the accessor's name, such as "caddrable value". The 32 bytes
// hold the longest accessor names with room to spare.
static void __attribute__((noinline, noreturn)) cxr_wrong_type(const char *name, Scheme_Object **argv) {
  char expected[32];
  snprintf(expected, sizeof(expected), "%sable value", name);
  scheme_raise_wrong_type(name, expected, 0, 1, argv);
}

/* The composed accessors: the letters between "c" and "r" are applied from
   right to left; every step is checked before any is taken. In line in
   each accessor, so that the letters are constants there. */
static inline __attribute__((always_inline)) Scheme_Object *cxr(const char *name, Scheme_Object **argv) {
  // The name less its "c" and "r" gives the number of letters, which sit at indexes 1 to n. For
  // "caddr" n is 3: index 3 and index 2 take cdrs and index 1 takes the car, so (1 2 3) gives 3.
  int n = strlen(name) - 2;
  Scheme_Object *v = argv[0];
  for (int i = n; i >= 1; i--) {
    // The error shows the original argument and not the inner value at which the walk failed.
    if (!SCHEME_PAIRP(v)) cxr_wrong_type(name, argv);
    v = name[i] == 'a' ? SCHEME_CAR(v) : SCHEME_CDR(v);
  }
  return v;
}

// clang-format off
#define CXR_TABLE(X)                                                                                              \
  X(caar) X(cadr) X(cdar) X(cddr) X(caaar) X(caadr) X(cadar) X(caddr) X(cdaar) X(cdadr) X(cddar) X(cdddr) X(caaaar) \
  X(caaadr) X(caadar) X(caaddr) X(cadaar) X(cadadr) X(caddar) X(cadddr) X(cdaaar) X(cdaadr) X(cdadar) X(cdaddr)     \
  X(cddaar) X(cddadr) X(cdddar) X(cddddr)
// clang-format on

#define DEFINE_CXR(n) \
  static Scheme_Object *n##_prim(int argc, Scheme_Object **argv) { return cxr(#n, argv); }
// Defines one primitive function per name. The rows in list_prims come from the same name table,
// so adding a name there yields both the function and its binding.
CXR_TABLE(DEFINE_CXR)

static Scheme_Object *box_prim(int argc, Scheme_Object **argv) { return scheme_make_box(argv[0]); }

static Scheme_Object *box_p(int argc, Scheme_Object **argv) { return scheme_bool(SCHEME_BOXP(argv[0])); }

static Scheme_Object *unbox_prim(int argc, Scheme_Object **argv) { return scheme_unbox(argv[0]); }

static Scheme_Object *set_box_prim(int argc, Scheme_Object **argv) {
  if (!SCHEME_BOXP(argv[0])) scheme_raise_wrong_type("set-box!", "box", 0, argc, argv);
  SCHEME_BOX_VAL(argv[0]) = argv[1];
  return scheme_void;
}

static Scheme_Object *make_weak_box_prim(int argc, Scheme_Object **argv) { return scheme_make_weak_box(argv[0]); }

static Scheme_Object *weak_box_value(int argc, Scheme_Object **argv) {
  if (!SCHEME_WEAK_BOXP(argv[0])) scheme_raise_wrong_type("weak-box-value", "weak-box", 0, argc, argv);
  Scheme_Object *v = ((Scheme_Weak_Box *)argv[0])->val;
  // A cleared slot reads as null, which is no Scheme value, so #f stands in for it. A box that was
  // made to hold #f therefore looks the same as a cleared one.
  return v ? v : scheme_false;
}

static Scheme_Object *weak_box_p(int argc, Scheme_Object **argv) { return scheme_bool(SCHEME_WEAK_BOXP(argv[0])); }

// Each row gives the Scheme name, the function, the least and greatest argument counts (-1 for no
// upper limit) and optional flags, zero if left out. The functions index argv without looking at
// argc, so these counts are what keeps them in bounds: lowering the minimum of "list*" to 0 would
// make it read before the array.
static const Scheme_Primitive_Def list_prims[] = {
    {"pair?", pair_p, 1, 1, SCHEME_PRIM_FIXNUM(SCHEME_FX_PAIRP)},
    {"cons", cons_prim, 2, 2, SCHEME_PRIM_DIRECT_OP(SCHEME_FX_CONS)},
    {"car", car_prim, 1, 1, SCHEME_PRIM_DIRECT_OP(SCHEME_FX_CAR)},
    {"cdr", cdr_prim, 1, 1, SCHEME_PRIM_DIRECT_OP(SCHEME_FX_CDR)},
    {"set-car!", set_car_prim, 2, 2, SCHEME_PRIM_DIRECT},
    {"set-cdr!", set_cdr_prim, 2, 2, SCHEME_PRIM_DIRECT},
    {"pair->immutable-pair", pair_to_immutable, 1, 1},
    {"null?", null_p, 1, 1, SCHEME_PRIM_FIXNUM(SCHEME_FX_NULLP)},
    {"list?", list_p, 1, 1},
    {"list", list_prim, 0, -1, SCHEME_PRIM_DIRECT},
    {"list*", list_star_prim, 1, -1, SCHEME_PRIM_DIRECT},
    {"length", length_prim, 1, 1},
    {"append", append_prim, 0, -1},
    {"append!", append_bang_prim, 0, -1},
    {"reverse", reverse_prim, 1, 1},
    {"reverse!", reverse_bang_prim, 1, 1},
    {"list-tail", list_tail_prim, 2, 2},
    {"list-ref", list_ref_prim, 2, 2},
    {"memq", memq_prim, 2, 2},
    {"memv", memv_prim, 2, 2},
    {"member", member_prim, 2, 2},
    {"assq", assq_prim, 2, 2},
    {"assv", assv_prim, 2, 2},
    {"assoc", assoc_prim, 2, 2},
#define CXR_ROW(n) {#n, n##_prim, 1, 1, SCHEME_PRIM_DIRECT},
    CXR_TABLE(CXR_ROW)
#undef CXR_ROW
        {"box", box_prim, 1, 1},
    {"box?", box_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"unbox", unbox_prim, 1, 1},
    {"set-box!", set_box_prim, 2, 2},
    {"make-weak-box", make_weak_box_prim, 1, 1},
    {"weak-box-value", weak_box_value, 1, 1},
    {"weak-box?", weak_box_p, 1, 1, SCHEME_PRIM_FOLDING},
};

extern "C" void scheme_init_list(Scheme_Env *env) {
  // The empty list is one shared object that exists before its type tag is set. It is tagged
  // during start-up, ahead of its being published as "null"; a later call for another environment
  // just adds bindings.
  if (scheme_starting_up) scheme_null->type = scheme_null_type;
  scheme_add_global_constant("null", scheme_null, env);

  scheme_add_primitives(list_prims, env);
}
