/* Characters: the 256 shared character records and the character
   primitives. Classification and case follow the POSIX locale: only ASCII
   letters, digits and white space belong to a class. */
#include "scheme_value.h"
#include "data/character.h"
#include "core/error.h"
#include "core/primitive_table.h"
#include "core/type.h"

/* Static records: no pointers inside, so the collector need not see them. */
Scheme_Char scheme_char_constants[256];

namespace {

// The one static object below runs this constructor during static initialisation, leaving record i
// holding character i. Static constructors in other source files can't count on the table being
// filled yet, since their order relative to this one is not fixed.
struct CharTableInit {
  CharTableInit() {
    for (int i = 0; i < 256; i++) {
      scheme_char_constants[i].so.type = scheme_char_type;
      scheme_char_constants[i].so.keyex = 0;
      scheme_char_constants[i].val = (unsigned char)i;
    }
  }
} char_table_init;

// Moves only the 26 ASCII letters: 97 ('a') becomes 65 ('A'), while a code such as 233 comes back
// unchanged.
inline int upcase(int c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
inline int downcase(int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
inline bool is_upper(int c) { return c >= 'A' && c <= 'Z'; }
inline bool is_lower(int c) { return c >= 'a' && c <= 'z'; }

enum Cmp { LT, GT, EQ, LE, GE };

/* Every argument is type-checked even after the answer is known. */
Scheme_Object *char_compare(const char *name, int argc, Scheme_Object **argv, Cmp op, bool ci) {
  // The first argument is checked apart from the loop because it has no left neighbour. With a
  // single argument the loop never runs and the answer is true.
  if (!SCHEME_CHARP(argv[0])) scheme_raise_wrong_type(name, "character", 0, argc, argv);
  int prev = SCHEME_CHAR_VAL(argv[0]);
  // Folding goes to upper case, which decides how letters order against the codes 91 to 96 between
  // 'Z' and 'a'. 'a' becomes 65 and so sorts before '_' (95); folding down would leave it at 97,
  // after it.
  if (ci) prev = upcase(prev);
  bool result = true;
  for (int i = 1; i < argc; i++) {
    if (!SCHEME_CHARP(argv[i])) scheme_raise_wrong_type(name, "character", i, argc, argv);
    int c = SCHEME_CHAR_VAL(argv[i]);
    if (ci) c = upcase(c);
    bool ok;
    switch (op) {
      case LT: ok = prev < c; break;
      case GT: ok = prev > c; break;
      case EQ: ok = prev == c; break;
      case LE: ok = prev <= c; break;
      // GE takes the default branch, so ok is set on every path.
      default: ok = prev >= c; break;
    }
    if (!ok) result = false;
    // Comparison is between neighbours, not with the first argument. For char<? on a, c, b: 97 <
    // 99 holds, then 99 < 98 fails, giving false.
    prev = c;
  }
  return scheme_bool(result);
}

// A primitive receives only argc and argv, so each name, operator and case flag is fixed in a
// small wrapper of its own.
#define CHAR_CMP(fname, sname, op, ci) \
  Scheme_Object *fname(int argc, Scheme_Object **argv) { return char_compare(sname, argc, argv, op, ci); }

CHAR_CMP(char_eq, "char=?", EQ, false)
CHAR_CMP(char_lt, "char<?", LT, false)
CHAR_CMP(char_gt, "char>?", GT, false)
CHAR_CMP(char_le, "char<=?", LE, false)
CHAR_CMP(char_ge, "char>=?", GE, false)
CHAR_CMP(char_eq_ci, "char-ci=?", EQ, true)
CHAR_CMP(char_lt_ci, "char-ci<?", LT, true)
CHAR_CMP(char_gt_ci, "char-ci>?", GT, true)
CHAR_CMP(char_le_ci, "char-ci<=?", LE, true)
CHAR_CMP(char_ge_ci, "char-ci>=?", GE, true)

Scheme_Object *char_p(int, Scheme_Object **argv) { return scheme_bool(SCHEME_CHARP(argv[0])); }

// Shared argument check of the one-argument primitives; the code comes back as an int from 0 to
// 255, ready for range tests and arithmetic.
int char_arg(const char *name, int argc, Scheme_Object **argv) {
  if (!SCHEME_CHARP(argv[0])) scheme_raise_wrong_type(name, "character", 0, argc, argv);
  return SCHEME_CHAR_VAL(argv[0]);
}

Scheme_Object *char_alphabetic(int argc, Scheme_Object **argv) {
  int c = char_arg("char-alphabetic?", argc, argv);
  return scheme_bool(is_upper(c) || is_lower(c));
}
Scheme_Object *char_numeric(int argc, Scheme_Object **argv) {
  int c = char_arg("char-numeric?", argc, argv);
  return scheme_bool(c >= '0' && c <= '9');
}
Scheme_Object *char_whitespace(int argc, Scheme_Object **argv) {
  int c = char_arg("char-whitespace?", argc, argv);
  // Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return. The Latin-1
  // no-break space, 160, does not count.
  return scheme_bool((c >= 9 && c <= 13) || c == 32);
}
Scheme_Object *char_upper_case(int argc, Scheme_Object **argv) {
  return scheme_bool(is_upper(char_arg("char-upper-case?", argc, argv)));
}
Scheme_Object *char_lower_case(int argc, Scheme_Object **argv) {
  return scheme_bool(is_lower(char_arg("char-lower-case?", argc, argv)));
}
Scheme_Object *char_to_integer(int argc, Scheme_Object **argv) {
  return scheme_make_integer(char_arg("char->integer", argc, argv));
}
Scheme_Object *integer_to_char(int argc, Scheme_Object **argv) {
  if (SCHEME_INTP(argv[0])) {
    long v = SCHEME_INT_VAL(argv[0]);
    if (v >= 0 && v <= 255) return scheme_make_char(v);
  }
  // Non-integers and integers out of range both end up here. No return follows, so this function
  // relies on the raise never coming back.
  scheme_raise_wrong_type("integer->char", "exact in [0, 255]", 0, argc, argv);
}
Scheme_Object *char_to_latin1_integer(int argc, Scheme_Object **argv) {
  int c = char_arg("char->latin-1-integer", argc, argv);
  // Codes 128 to 159 answer false instead of raising an error: 130 gives false, 160 gives 160.
  if (c >= 128 && c <= 159) return scheme_false;
  return scheme_make_integer(c);
}
Scheme_Object *latin1_integer_to_char(int argc, Scheme_Object **argv) {
  if (SCHEME_INTP(argv[0])) {
    long v = SCHEME_INT_VAL(argv[0]);
    if (v >= 0 && v <= 255) {
      // The same gap as in char->latin-1-integer, so the two conversions undo each other outside
      // it. Here 130 gives false, whereas 256 raises an error.
      if (v >= 128 && v <= 159) return scheme_false;
      return scheme_make_char(v);
    }
  }
  /* The message spells the name without its second hyphen. */
  scheme_raise_wrong_type("latin1-integer->char", "exact in [0, 255]", 0, argc, argv);
}
Scheme_Object *char_upcase(int argc, Scheme_Object **argv) {
  return scheme_make_char(upcase(char_arg("char-upcase", argc, argv)));
}
Scheme_Object *char_downcase(int argc, Scheme_Object **argv) {
  return scheme_make_char(downcase(char_arg("char-downcase", argc, argv)));
}

// The two numbers are the least and greatest argument counts, with -1 for no upper limit. The
// minimum of 1 matters: the functions above read argv[0] without looking at argc.
const Scheme_Primitive_Def char_prims[] = {
    {"char?", char_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"char=?", char_eq, 1, -1, SCHEME_PRIM_FOLDING},
    {"char<?", char_lt, 1, -1, SCHEME_PRIM_FOLDING},
    {"char>?", char_gt, 1, -1, SCHEME_PRIM_FOLDING},
    {"char<=?", char_le, 1, -1, SCHEME_PRIM_FOLDING},
    {"char>=?", char_ge, 1, -1, SCHEME_PRIM_FOLDING},
    {"char-ci=?", char_eq_ci, 1, -1, SCHEME_PRIM_FOLDING},
    {"char-ci<?", char_lt_ci, 1, -1, SCHEME_PRIM_FOLDING},
    {"char-ci>?", char_gt_ci, 1, -1, SCHEME_PRIM_FOLDING},
    {"char-ci<=?", char_le_ci, 1, -1, SCHEME_PRIM_FOLDING},
    {"char-ci>=?", char_ge_ci, 1, -1, SCHEME_PRIM_FOLDING},
    {"char-alphabetic?", char_alphabetic, 1, 1, SCHEME_PRIM_FOLDING},
    {"char-numeric?", char_numeric, 1, 1, SCHEME_PRIM_FOLDING},
    {"char-whitespace?", char_whitespace, 1, 1, SCHEME_PRIM_FOLDING},
    {"char-upper-case?", char_upper_case, 1, 1, SCHEME_PRIM_FOLDING},
    {"char-lower-case?", char_lower_case, 1, 1, SCHEME_PRIM_FOLDING},
    {"char->integer", char_to_integer, 1, 1, SCHEME_PRIM_FOLDING},
    {"integer->char", integer_to_char, 1, 1, SCHEME_PRIM_FOLDING},
    {"char->latin-1-integer", char_to_latin1_integer, 1, 1, SCHEME_PRIM_FOLDING},
    {"latin-1-integer->char", latin1_integer_to_char, 1, 1, SCHEME_PRIM_FOLDING},
    {"char-upcase", char_upcase, 1, 1, SCHEME_PRIM_FOLDING},
    {"char-downcase", char_downcase, 1, 1, SCHEME_PRIM_FOLDING},
};

}  // namespace

// The table and its functions are local to this source file, so this call is how they reach an
// environment.
extern "C" void scheme_init_char(Scheme_Env *env) { scheme_add_primitives(char_prims, env); }
