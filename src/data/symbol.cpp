/* Symbols: the weak symbol table (symbols no longer referenced are
   collected), case folding, uninterned symbols, the text under which a
   symbol is written so that it reads back as itself, and gensym. */
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "scheme_value.h"
#include "data/symbol.h"
#include "core/error.h"
#include "core/memory.h"
#include "core/primitive_table.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/hash.h"
#include "data/number_text.h"
#include "data/string.h"

extern "C" {
int scheme_case_sensitive;
long scheme_longest_symbol_length;
}

/* Texts shorter than this are case-folded in a local buffer. */
#define FOLD_BUFFER 256

/* The table's slots hold symbols directly in a pointer-free array, so the
   table does not keep them alive; a slot is 0, a symbol, or the tombstone. */
static Scheme_Hash_Table *symbol_table;
#define SYMBOL_TOMBSTONE ((Scheme_Bucket *)scheme_false)
/* Room for the symbols of start-up (about 2,100) without growing. */
#define SYMBOL_TABLE_START 8000

static void (*chained_finalization_end_hook)(void);

static void symbol_hash(const char *s, long len, long *h, long *sum) {
  unsigned long a = 0, b = 0;
  for (long i = 0; i < len; i++) {
    unsigned char c = (unsigned char)s[i];
    a = a * 34 + c;
    b += c;
  }
  *h = (long)a;
  *sum = (long)b;
}

static Scheme_Bucket **alloc_symbol_slots(long size) {
  Scheme_Bucket **b = (Scheme_Bucket **)scheme_malloc_atomic(sizeof(Scheme_Bucket *) * size);
  memset(b, 0, sizeof(Scheme_Bucket *) * size);
  return b;
}

static void grow_symbol_table(void) {
  Scheme_Hash_Table *t = symbol_table;
  Scheme_Bucket **old = t->buckets;
  long oldsize = t->size;
  /* Allocate first: a collection may run the cleaning hook meanwhile. */
  Scheme_Bucket **fresh = alloc_symbol_slots(scheme_hash_primes[t->step + 1]);
  t->step++;
  t->size = scheme_hash_primes[t->step];
  t->buckets = fresh;
  t->count = 0;
  for (long i = 0; i < oldsize; i++) {
    Scheme_Object *sym = (Scheme_Object *)old[i];
    if (!sym || old[i] == SYMBOL_TOMBSTONE) continue;
    long h, s, h1, step;
    symbol_hash(SCHEME_SYM_VAL(sym), SCHEME_SYM_LEN(sym), &h, &s);
    scheme_hash_indices(h, s, t->size, &h1, &step);
    while (t->buckets[h1]) h1 = scheme_hash_next_slot(h1, step, t->size);
    t->buckets[h1] = (Scheme_Bucket *)sym;
    t->count++;
  }
}

/* Whether the symbol's text is the len characters of name (short texts
   mostly: compared in line). */
static inline bool same_text(Scheme_Object *sym, const char *name, long len) {
  if (SCHEME_SYM_LEN(sym) != len) return false;
  const char *s = SCHEME_SYM_VAL(sym);
  for (long i = 0; i < len; i++)
    if (s[i] != name[i]) return false;
  return true;
}

/* The symbol of the text, or null after setting *slot to the slot that a
   new one takes (a tombstone on the probe path, else the empty slot that
   ends it) or to -1 when the table must grow first. */
static Scheme_Object *symbol_table_find(const char *name, long len, long *slot) {
  Scheme_Hash_Table *t = symbol_table;
  long h, s;
  symbol_hash(name, len, &h, &s);
  long size = t->size, reuse = -1;
  long h1 = scheme_hash_first_slot(h, size), step = 0;
  Scheme_Bucket *b;
  while ((b = t->buckets[h1])) {
    if (b == SYMBOL_TOMBSTONE) {
      if (reuse < 0) reuse = h1;
    } else if (same_text((Scheme_Object *)b, name, len))
      return (Scheme_Object *)b;
    if (!step) {
      long first;
      scheme_hash_indices(h, s, size, &first, &step);
    }
    h1 = scheme_hash_next_slot(h1, step, size);
  }
  *slot = reuse >= 0 ? reuse : 2 * (t->count + 1) >= size ? -1 : h1;
  return NULL;
}

/* Puts sym in the slot that symbol_table_find gave, if it is still free. */
static bool symbol_table_put(long slot, Scheme_Object *sym) {
  Scheme_Hash_Table *t = symbol_table;
  if (slot < 0) return false;
  Scheme_Bucket *b = t->buckets[slot];
  if (b && b != SYMBOL_TOMBSTONE) return false;
  if (b) t->count--; /* a tombstone's place */
  t->buckets[slot] = (Scheme_Bucket *)sym;
  t->count++;
  return true;
}

/* The symbol of the text if there is one, else add, put in the table. */
static Scheme_Object *symbol_table_find_or_add(const char *name, long len, Scheme_Object *add) {
  for (;;) {
    long slot;
    if (Scheme_Object *sym = symbol_table_find(name, len, &slot)) return sym;
    if (symbol_table_put(slot, add)) return add;
    grow_symbol_table();
  }
}

/* After finalization has decided what survives, unmarked symbols leave. */
static void clean_symbol_table(void) {
  Scheme_Hash_Table *t = symbol_table;
  if (t) {
    for (long i = 0; i < t->size; i++) {
      Scheme_Bucket *b = t->buckets[i];
      if (b && b != SYMBOL_TOMBSTONE && !GC_is_object_marked(b)) t->buckets[i] = SYMBOL_TOMBSTONE;
    }
  }
  if (chained_finalization_end_hook) chained_finalization_end_hook();
}

extern "C" void scheme_init_symbol_table(void) {
  if (symbol_table) return;
  REGISTER_SO(symbol_table);
  Scheme_Hash_Table *t = MALLOC_ONE(Scheme_Hash_Table);
  int i = 0;
  while (scheme_hash_primes[i] < SYMBOL_TABLE_START) i++;
  t->so.type = scheme_hash_table_type;
  t->step = i;
  t->size = scheme_hash_primes[i];
  t->forever = 1;
  t->buckets = alloc_symbol_slots(t->size);
  symbol_table = t;
  if (GC_finalization_end_hook != clean_symbol_table) {
    chained_finalization_end_hook = GC_finalization_end_hook;
    GC_finalization_end_hook = clean_symbol_table;
  }
}

static Scheme_Object *make_symbol(const char *name, long len) {
  Scheme_Symbol *sym = (Scheme_Symbol *)scheme_malloc_atomic(len + 9);
  sym->so.type = scheme_symbol_type;
  sym->so.keyex = 0;
  sym->len = len;
  memcpy(sym->s, name, len);
  sym->s[len] = 0;
  return (Scheme_Object *)sym;
}

extern "C" Scheme_Object *scheme_make_counted_uninterned_symbol(const char *name, int len) {
  return make_symbol(name, len);
}

extern "C" Scheme_Object *scheme_make_uninterned_symbol(const char *name) { return make_symbol(name, strlen(name)); }

extern "C" Scheme_Object *scheme_intern_exact_symbol(const char *name, int len) {
  if (!symbol_table) scheme_init_symbol_table();
  long slot;
  Scheme_Object *sym = symbol_table_find(name, len, &slot);
  if (sym) return sym;
  Scheme_Bucket **slots = symbol_table->buckets;
  sym = make_symbol(name, len);
  /* The slot found stays free while the table keeps its slots (a
     collection during the allocation only turns symbols into tombstones);
     else, or when the table is to grow, the text is looked up again. */
  if (symbol_table->buckets != slots || !symbol_table_put(slot, sym)) sym = symbol_table_find_or_add(name, len, sym);
  if (len > scheme_longest_symbol_length) {
    scheme_longest_symbol_length = len;
    scheme_reset_error_buffer();
  }
  return sym;
}

extern "C" Scheme_Object *scheme_intern_symbol(const char *name) {
  long len = strlen(name);
  if (scheme_case_sensitive) return scheme_intern_exact_symbol(name, len);
  char local[FOLD_BUFFER];
  char *s = len < FOLD_BUFFER ? local : (char *)scheme_malloc_atomic(len + 1);
  /* the runtime's tolower in its "C" locale, in line (no library call a
     character: start-up folds some 8,000) */
  for (long i = 0; i < len; i++) {
    char c = name[i];
    s[i] = c >= 'A' && c <= 'Z' ? (char)(c + ('a' - 'A')) : c;
  }
  s[len] = 0;
  return scheme_intern_exact_symbol(s, len);
}

extern "C" char *scheme_copy_symbol_name(Scheme_Object *sym) {
  long len = SCHEME_SYM_LEN(sym);
  char *s = (char *)scheme_malloc_atomic(len + 1);
  memcpy(s, SCHEME_SYM_VAL(sym), len + 1);
  return s;
}

/* ------------------------------------------------------ text for output */

static int bars_by_parameter(void) {
  Scheme_Thread *p = scheme_current_thread;
  if (!p || !p->config) return 1;
  Scheme_Object *v = scheme_get_param(p->config, MZCONFIG_CAN_READ_PIPE_QUOTE);
  return !v || SCHEME_TRUEP(v);
}

static int reads_as_number(const char *s, long len) {
  Scheme_Object *n = scheme_read_number(s, len, 0, 0, 1, 10, 0, NULL, NULL, 1);
  return n && !SCHEME_FALSEP(n);
}

static int is_delim_char(unsigned char c, int display) {
  switch (c) {
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
    case '\\':
    case '"':
    case '\'':
    case '`':
    case ',':
    case ';': return 1;
    case '<':
    case '>': return display;
    default: return 0;
  }
}

static int needs_quote_char(unsigned char c, int display) {
  if (c == ' ') return !display;
  if (isspace(c)) return 1;
  return !(isalpha(c) || isdigit(c) || ispunct(c) || c == ' ' || c == '\t');
}

extern "C" const char *scheme_symbol_text_for_output(Scheme_Object *sym, long *len_out, int flags) {
  const char *s = SCHEME_SYM_VAL(sym);
  long len = SCHEME_SYM_LEN(sym);
  int display = flags & 0x1;
  int bars = (flags & 0x2) ? 1 : (flags & 0x4) ? 0 : (flags & 0x7) ? 0 : bars_by_parameter();

  int quote = !len, delim = 0, has_bar = 0;
  for (long i = 0; i < len; i++) {
    unsigned char c = (unsigned char)s[i];
    if (needs_quote_char(c, display)) quote = 1;
    if (is_delim_char(c, display)) delim = 1;
    if (c == '|') has_bar = 1;
  }
  if (len && s[0] == '#' && (len < 2 || s[1] != '%')) delim = 1;
  if (len == 1 && s[0] == '.') delim = 1;
  int numberlike = len && (isdigit((unsigned char)s[0]) || s[0] == '.' || s[0] == '+' || s[0] == '-');

  /* Plain text, a leading backslash, vertical bars, or backslashes. */
  int use_bars = 0;
  if (!quote && !delim) {
    if (bars && has_bar) {
      /* backslashes below */
    } else if (numberlike && !display && reads_as_number(s, len)) {
      if (bars)
        use_bars = 1;
      else {
        char *r = (char *)scheme_malloc_atomic(len + 2);
        r[0] = '\\';
        memcpy(r + 1, s, len + 1);
        if (len_out) *len_out = len + 1;
        return r;
      }
    } else {
      if (len_out) *len_out = len;
      return s;
    }
  } else if (bars && !has_bar)
    use_bars = 1;

  if (use_bars) {
    char *r = (char *)scheme_malloc_atomic(len + 3);
    r[0] = '|';
    memcpy(r + 1, s, len);
    r[len + 1] = '|';
    r[len + 2] = 0;
    if (len_out) *len_out = len + 2;
    return r;
  }
  char *r = (char *)scheme_malloc_atomic(2 * len + 1);
  long j = 0;
  for (long i = 0; i < len; i++) {
    unsigned char c = (unsigned char)s[i];
    if (is_delim_char(c, display) || needs_quote_char(c, display) || (bars && c == '|') || (i == 0 && c == '#') ||
        (len == 1 && c == '.'))
      r[j++] = '\\';
    r[j++] = c;
  }
  r[j] = 0;
  if (len_out) *len_out = j;
  return r;
}

extern "C" const char *scheme_symbol_name(Scheme_Object *sym) { return scheme_symbol_text_for_output(sym, NULL, 0); }

/* ----------------------------------------------------------- primitives */

static long gensym_counter;

static Scheme_Object *symbol_p(int argc, Scheme_Object **argv) { return scheme_bool(SCHEME_SYMBOLP(argv[0])); }

static Scheme_Object *string_to_symbol(int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[0])) scheme_raise_wrong_type("string->symbol", "string", 0, argc, argv);
  return scheme_intern_exact_symbol(SCHEME_STR_VAL(argv[0]), SCHEME_STRLEN_VAL(argv[0]));
}

static Scheme_Object *string_to_uninterned_symbol(int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[0])) scheme_raise_wrong_type("string->uninterned-symbol", "string", 0, argc, argv);
  return scheme_make_counted_uninterned_symbol(SCHEME_STR_VAL(argv[0]), SCHEME_STRLEN_VAL(argv[0]));
}

static Scheme_Object *symbol_to_string(int argc, Scheme_Object **argv) {
  if (!SCHEME_SYMBOLP(argv[0])) scheme_raise_wrong_type("symbol->string", "symbol", 0, argc, argv);
  return scheme_make_sized_string(SCHEME_SYM_VAL(argv[0]), SCHEME_SYM_LEN(argv[0]), 1);
}

static Scheme_Object *gensym(int argc, Scheme_Object **argv) {
  char buf[120];
  if (argc) {
    const char *base;
    if (SCHEME_SYMBOLP(argv[0]))
      base = SCHEME_SYM_VAL(argv[0]);
    else if (SCHEME_STRINGP(argv[0]))
      base = SCHEME_STR_VAL(argv[0]);
    else
      scheme_raise_wrong_type("gensym", "symbol/string", 0, argc, argv);
    snprintf(buf, sizeof(buf), "%.80s%ld", base, gensym_counter++);
  } else
    snprintf(buf, sizeof(buf), "g%ld", gensym_counter++);
  return scheme_make_uninterned_symbol(buf);
}

static const Scheme_Primitive_Def symbol_prims[] = {
    {"symbol?", symbol_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"string->symbol", string_to_symbol, 1, 1},
    {"string->uninterned-symbol", string_to_uninterned_symbol, 1, 1},
    {"symbol->string", symbol_to_string, 1, 1},
    {"gensym", gensym, 0, 1},
};

extern "C" void scheme_init_symbol(Scheme_Env *env) { scheme_add_primitives(symbol_prims, env); }
