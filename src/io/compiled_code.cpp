/* The compiled-code format: the compact writer of compiled-code records and
   the reader of "#`" bodies, the built-in tables they share, short vectors,
   and the evaluation of compiled bytes.

   A body is read into memory in one piece and decoded from there; every
   count and length is checked against the bytes left, so a truncated or
   corrupted body raises exn:read and never reads outside the body or a
   table. List spines are read in a loop; nested items recurse and move to a
   fresh native stack when the current one is deep. */
#include <string.h>

#include "scheme_value.h"
#include "io/compiled_code.h"
#include "core/compile.h"
#include "core/environment.h"
#include "core/error.h"
#include "core/eval.h"
#include "core/exception.h"
#include "core/marshal.h"
#include "core/memory.h"
#include "core/structure.h"
#include "core/syntax.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/character.h"
#include "data/hash.h"
#include "data/list.h"
#include "data/string.h"
#include "data/symbol.h"
#include "data/vector.h"
#include "io/graph.h"
#include "io/port.h"
#include "io/port_primitives.h"
#include "io/print.h"
#include "io/read.h"

namespace {

/* Class bytes; each range from CPT_SMALL_INT on carries a small number. */
enum {
  // These numbers are the stored format: the writer emits them and read_item dispatches on them,
  // so renumbering one makes code written earlier unreadable. Classes 0 to 20 stand for themselves
  // and take any operand from the bytes that follow.
  CPT_TEXT = 0,
  CPT_SYMBOL = 1,
  CPT_STRING = 2,
  CPT_CHAR = 3,
  CPT_INT = 4,
  CPT_NULL = 5,
  CPT_TRUE = 6,
  CPT_FALSE = 7,
  CPT_BOX = 8,
  CPT_PAIR = 9,
  CPT_LIST = 10,
  CPT_VECTOR = 11,
  CPT_TYPED = 12,
  CPT_QUOTE = 13,
  CPT_REFERENCE = 14,
  CPT_LOCAL = 15,
  CPT_LOCAL_UNBOX = 16,
  CPT_SVECTOR = 17,
  CPT_APPLICATION = 18,
  CPT_SYMVEC_NEW = 19,
  CPT_SYMVEC_REUSE = 20,
  CPT_SMALL_INT = 21,          /* 21..30: 0..9 */
  CPT_SMALL_SYMBOL = 31,       /* 31..49: length 0..18 */
  CPT_SMALL_TYPED = 50,        /* 50..74: types 0..24 */
  CPT_SMALL_PROPER_LIST = 75,  /* 75..124: 0..49 elements */
  CPT_SMALL_LIST = 125,        /* 125..174: 0..49 elements and a tail */
  CPT_SMALL_LOCAL = 175,       /* 175..189: positions 0..14 */
  CPT_SMALL_LOCAL_UNBOX = 190, /* 190..204 */
  CPT_SMALL_SVECTOR = 205,     /* 205..229: 0..24 numbers */
  // The small number is the argument count, 0 to 9, and the operator is counted on top of it: byte
  // 232 means two arguments, so three items follow.
  CPT_SMALL_APPLICATION = 230, /* 230..239: 1..10 items */
  CPT_BAD = 240                /* 240..255 */
};

/* Cells of one block of reusable pairs: enough for the marshalled forms of
   a whole built-in block without a second allocation. */
#define PAIR_BLOCK_CELLS 500
/* First capacity of the symbol-vector table; it doubles when full. */
#define SYMTAB_START 20
/* Positions, counts and depths of code nodes are 16-bit. */
#define MAX_SHORT 32767

// Maps a byte to the first byte of its range, so one switch serves both plain and ranged classes,
// and the small number is the byte minus its class. Byte 34 maps to 31, which leaves a symbol
// length of 3.
unsigned char class_table[256];
bool class_table_ready;

void init_class_table() {
  if (class_table_ready) return;
  // Starts with the identity, which is right for the single-byte classes; the loop below then
  // overwrites the ranged ones. Bytes 240 to 255 collapse to CPT_BAD, which has no case in
  // read_item and ends in its default.
  for (int i = 0; i < 256; i++) class_table[i] = (unsigned char)i;
  struct Range {
    int from, to;
  } ranges[] = {{CPT_SMALL_INT, CPT_SMALL_SYMBOL},          {CPT_SMALL_SYMBOL, CPT_SMALL_TYPED},
                {CPT_SMALL_TYPED, CPT_SMALL_PROPER_LIST},   {CPT_SMALL_PROPER_LIST, CPT_SMALL_LIST},
                {CPT_SMALL_LIST, CPT_SMALL_LOCAL},          {CPT_SMALL_LOCAL, CPT_SMALL_LOCAL_UNBOX},
                {CPT_SMALL_LOCAL_UNBOX, CPT_SMALL_SVECTOR}, {CPT_SMALL_SVECTOR, CPT_SMALL_APPLICATION},
                {CPT_SMALL_APPLICATION, CPT_BAD},           {CPT_BAD, 256}};
  for (const Range &r : ranges)
    for (int i = r.from; i < r.to; i++) class_table[i] = (unsigned char)r.from;
  class_table_ready = true;
}

/* ------------------------------------------------------ built-in tables */

/* value -> constant protected bucket of the start-up namespace, numbered
   ones first; registered */
Scheme_Hash_Table *builtin_reverse;
/* the namespace's bucket count and the built-in count it was made at */
long builtin_reverse_globals, builtin_reverse_count;

/* Rank of a bucket as the name of its value: the earliest numbered one,
   then any other constant keyword; 0 for none. */
long bucket_rank(Scheme_Bucket *b) {
  int flags = SCHEME_BUCKET_FLAGS(b);
  if (flags & GLOB_HAS_REF_ID) return SCHEME_BUCKET_ID(b) > 0 ? SCHEME_BUCKET_ID(b) : 0;
  // 65536 places these names behind buckets with smaller numbers, so a numbered name is preferred
  // when both hold the same value.
  if ((flags & (GLOB_IS_CONST | GLOB_IS_KEYWORD)) == (GLOB_IS_CONST | GLOB_IS_KEYWORD)) return 0x10000;
  return 0;
}

/* The rank of the bucket in slot i of a namespace's table, left in *bp,
   when the bucket holds a value; else 0. */
long slot_rank(Scheme_Hash_Table *t, int i, Scheme_Bucket **bp) {
  Scheme_Bucket *b = t->buckets[i];
  // A slot can be null or hold the value 1, and neither may be followed as a pointer. Fixnum
  // values are left out because the reverse table is keyed by object address.
  if (!b || (intptr_t)b == 1 || !b->val || SCHEME_INTP((Scheme_Object *)b->val)) return 0;
  *bp = b;
  return bucket_rank(b);
}

/* Whether a table made when the namespace held `globals` buckets and
   `count` built-ins still holds. */
bool still_current(Scheme_Hash_Table *t, long globals, long count) {
  return globals == t->count && count == scheme_builtin_count;
}

/* The value of built-in i, or null: read from its numbered bucket of the
   start-up namespace. The reverse table, dear to make, is made on first
   use by a writer, and made again while start-up still adds protected
   names (the macro blocks). */
Scheme_Object *builtin_value(long i) {
  if (!scheme_builtin_env || !scheme_builtin_buckets || i < 1 || i > scheme_builtin_count) return nullptr;
  Scheme_Bucket *b = scheme_builtin_buckets[i];
  // Asks for the rank to equal i, so a bucket that is no longer numbered i is refused along with
  // one that is empty or holds a fixnum.
  if (!b || !b->val || SCHEME_INTP((Scheme_Object *)b->val) || bucket_rank(b) != i) return nullptr;
  return (Scheme_Object *)b->val;
}

// Fills the reverse table by scanning the whole start-up namespace, or returns early when the
// counts show the present table still fits. Without a start-up namespace it leaves the table as it
// is, possibly null, so callers test the pointer before a lookup.
void make_builtin_tables() {
  if (!scheme_builtin_env) return;
  Scheme_Hash_Table *t = scheme_builtin_env->globals;
  if (builtin_reverse && still_current(t, builtin_reverse_globals, builtin_reverse_count)) return;
  if (!builtin_reverse) REGISTER_SO(builtin_reverse);
  Scheme_Hash_Table *rev = scheme_make_hash_table(10, SCHEME_hash_ptr, 0, 0);
  for (int i = 0; i < t->size; i++) {
    Scheme_Bucket *b;
    long rank = slot_rank(t, i, &b);
    if (!rank) continue;
    // One value may be bound under several names. The lowest rank wins whatever the slot order: a
    // value numbered 40 and 12 ends up with bucket 12, because a later 12 replaces 40 and a later
    // 40 does not replace 12.
    Scheme_Bucket *old = (Scheme_Bucket *)scheme_lookup_in_table(rev, (const char *)b->val);
    if (!old)
      scheme_add_to_table(rev, (const char *)b->val, b, 0);
    else if (rank < bucket_rank(old))
      scheme_change_in_table(rev, (const char *)b->val, b);
  }
  // The finished table and the two counts it was made at are stored together; still_current
  // compares those counts on the next call.
  builtin_reverse = rev;
  builtin_reverse_globals = t->count;
  builtin_reverse_count = scheme_builtin_count;
}

/* ------------------------------------------------------------ reading */

struct Body {
  // The decoding state shared by the nested readers. The position moves forward through the buffer
  // and stays between 0 and size, because need or read_length is consulted before bytes are taken.
  const unsigned char *buf; /* collector memory */
  long size, pos;
  long base; /* port position of the first body byte */
  Scheme_Object *port;
  // Points to a variable holding the table, so the text reader can create the table on demand, and
  // a quoted datum can swap in a variable of its own and put the old one back.
  Scheme_Hash_Table **ht; /* graph labels of nested text */
  // Counts the CPT_QUOTE items being read. While it is above 0, read_text leaves label
  // placeholders for the enclosing quote to resolve.
  int quote_depth;
};

// The byte is the class byte of the item being read, or -1 where there is none. The position
// reported is the current one, after whatever has been consumed, and not the start of the item.
[[noreturn]] void bad_contents(Body *b, int byte) {
  scheme_raise_exn(MZEXN_READ, b->port, "read (compiled): bad #` contents: %d at %ld", byte, b->base + b->pos);
}

[[noreturn]] void bad_type(Body *b, long type) {
  scheme_raise_exn(MZEXN_READ, b->port, "read (compiled): bad #` type number: %d at %ld", (int)type, b->base + b->pos);
}

// Compares n with the bytes left instead of adding it to the position, so a huge count cannot
// overflow the sum. With size 10 and position 8, a need of 2 passes and 3 raises.
inline void need(Body *b, long long n, int byte) {
  if (n < 0 || n > b->size - b->pos) bad_contents(b, byte);
}

/* The count encoding, from the body. */
long long read_block_count(Body *b, int byte) {
  need(b, 1, byte);
  int c = b->buf[b->pos++];
  if (c < 253) return c;
  if (c == 254) {
    need(b, 1, byte);
    return -(long long)b->buf[b->pos++];
  }
  need(b, 4, byte);
  const unsigned char *s = b->buf + b->pos;
  // Widened before the shift, because a last byte of 128 or more shifted by 24 would not fit a
  // signed 32-bit int.
  unsigned long long v = (unsigned long long)s[0] | ((unsigned long long)s[1] << 8) | ((unsigned long long)s[2] << 16) |
                         ((unsigned long long)s[3] << 24);
  b->pos += 4;
  return c == 253 ? (long long)v : -(long long)v;
}

/* A count that must lie in [lo, hi]. */
long read_bounded(Body *b, int byte, long long lo, long long hi) {
  long long v = read_block_count(b, byte);
  if (v < lo || v > hi) bad_contents(b, byte);
  return (long)v;
}

/* A length or element count: every element takes a byte at least, so it
   may not exceed the bytes left after the count itself. */
long read_length(Body *b, int byte) {
  long long v = read_block_count(b, byte);
  if (v < 0 || v > b->size - b->pos) bad_contents(b, byte);
  return (long)v;
}

/* Pair cells of the outermost lists of marshalled forms: a per-thread
   block, reused once the form's reader is done with them. */
struct Cell_Mark {
  // A position in the thread's pair block, taken before a form is read and handed to release_cells
  // once its type reader has finished.
  Scheme_Object *block;
  long next;
};

// Type tags are set here once for the whole block. Reuse leaves them in place, so cell() renews
// only the other fields.
Scheme_Object *new_pair_block() {
  Scheme_Pair *cells = (Scheme_Pair *)GC_alloc(sizeof(Scheme_Pair) * PAIR_BLOCK_CELLS);
  for (int i = 0; i < PAIR_BLOCK_CELLS; i++) {
    cells[i].so.type = scheme_pair_type;
    cells[i].so.keyex = 0;
  }
  return (Scheme_Object *)cells;
}

inline Cell_Mark mark_cells() {
  Scheme_Thread *p = scheme_current_thread;
  return Cell_Mark{p->pair_cells, p->pair_cells_next};
}

// Rewinds to the mark, after which the cells handed out since then are overwritten by later forms.
// A type reader's result must therefore not keep the spine of its form. If a form started at cell
// 480 and needed 30, 20 came from the old block and 10 from a new one; the rewind goes back to the
// old block at 480.
inline void release_cells(Cell_Mark m) {
  Scheme_Thread *p = scheme_current_thread;
  /* the outermost form is done: its last block serves the next one */
  if (!m.block && p->pair_cells) {
    p->pair_cells_next = 0;
    return;
  }
  p->pair_cells = m.block;
  p->pair_cells_next = m.next;
}

// Gives a one-element list, from the block for a form's outer spine or as an ordinary pair for
// data that may outlive the form. A full block is replaced by a new one; the spine may cross
// blocks because its cells are linked through their cdrs.
Scheme_Object *cell(bool from_block, Scheme_Object *car) {
  if (!from_block) return scheme_make_pair(car, scheme_null);
  Scheme_Thread *p = scheme_current_thread;
  if (!p->pair_cells || p->pair_cells_next >= PAIR_BLOCK_CELLS) {
    p->pair_cells = new_pair_block();
    p->pair_cells_next = 0;
  }
  Scheme_Pair *c = &((Scheme_Pair *)p->pair_cells)[p->pair_cells_next++];
  // A recycled cell may still carry a mark from its earlier use.
  c->so.keyex = 0;
  c->car = car;
  c->cdr = scheme_null;
  return (Scheme_Object *)c;
}

/* The thread's symbol-vector table. */
void symtab_add(Scheme_Object *vec) {
  Scheme_Thread *p = scheme_current_thread;
  if (p->symtab_count >= p->symtab_size) {
    long ns = p->symtab_size ? 2 * p->symtab_size : SYMTAB_START;
    Scheme_Object **a = MALLOC_N(Scheme_Object *, ns);
    memset(a, 0, sizeof(Scheme_Object *) * ns);
    if (p->symtab_count) memcpy(a, p->symtab, sizeof(Scheme_Object *) * p->symtab_count);
    p->symtab = a;
    p->symtab_size = ns;
  }
  p->symtab[p->symtab_count++] = vec;
}

Scheme_Object *read_item(Body *b, bool spine_from_block);

struct Read_Park {
  Body *b;
  bool block;
};

// Runs on the fresh stack and picks up the arguments that read_item parked. The slot is cleared
// before reading on, since a deeper overflow uses the same slot.
Scheme_Object *read_item_k() {
  Scheme_Thread *p = scheme_current_thread;
  Read_Park *park = (Read_Park *)p->ku_extra[0];
  p->ku_extra[0] = nullptr;
  return read_item(park->b, park->block);
}

/* A type reader applied to a form: foreign forms are checked where their
   reader trusts them, and the cells they keep are copied. */
Scheme_Object *apply_type_reader(Body *b, int type, Scheme_Object *form, int byte);

Scheme_Object *read_typed(Body *b, long type, int byte) {
  // The range is tested before the type indexes the reader table, because the number may come
  // straight from the body.
  if (type < 0 || type >= scheme_num_types() || !scheme_type_readers[type]) bad_type(b, type);
  // The mark must be taken before the form is read and released only after the type reader has
  // used it. Just the outer spine comes from the block; lists nested in the form are ordinary
  // pairs, which the reader may keep.
  Cell_Mark m = mark_cells();
  Scheme_Object *form = read_item(b, true);
  Scheme_Object *v = apply_type_reader(b, (int)type, form, byte);
  release_cells(m);
  return v;
}

// Reads k + 1 items, the operator and k arguments, into a list for the application reader. With k
// = 2 the loop runs for i = 0, 1, 2.
Scheme_Object *read_application(Body *b, long k, int byte) {
  if (!scheme_type_readers[scheme_application_type]) bad_type(b, scheme_application_type);
  Cell_Mark m = mark_cells();
  Scheme_Object *head = nullptr, *last = nullptr;
  for (long i = 0; i <= k; i++) {
    // The item is read before its cell is taken, so forms nested in it have already rewound the
    // block when this cell is handed out.
    Scheme_Object *c = cell(true, read_item(b, false));
    if (last)
      SCHEME_CDR(last) = c;
    else
      head = c;
    last = c;
  }
  Scheme_Object *v = apply_type_reader(b, scheme_application_type, head, byte);
  release_cells(m);
  return v;
}

// The numbers are stored last first, matching the writer: for a count of 3 the body supplies
// vals[2], vals[1], vals[0]. The bytes left are checked before the allocation, so a false count
// cannot ask for much more memory than the body justifies. A count of 0 still gets one unit of
// storage.
Scheme_Object *read_short_vector(Body *b, long k, int byte) {
  need(b, k, byte); /* each number takes a byte at least */
  Scheme_Short_Vector *sv = MALLOC_ONE(Scheme_Short_Vector);
  sv->so.type = scheme_svector_type;
  sv->count = (int)k;
  sv->vals = (short *)scheme_malloc_atomic(sizeof(short) * (k ? k : 1));
  for (long i = k; i-- > 0;) sv->vals[i] = (short)read_bounded(b, byte, -MAX_SHORT - 1, MAX_SHORT);
  return (Scheme_Object *)sv;
}

Scheme_Object *read_local(Body *b, short type, long pos, int byte) {
  if (pos < 0 || pos > MAX_SHORT) bad_contents(b, byte);
  return scheme_make_local(type, (int)pos);
}

// Hands a stretch of printed text to the ordinary datum reader. The position moves past the whole
// stretch, however much of it the datum took up. Text with no datum in it reads as end of file and
// counts as bad contents.
Scheme_Object *read_text(Body *b, int byte) {
  long n = read_length(b, byte);
  Scheme_Object *port = scheme_make_sized_string_input_port((const char *)b->buf + b->pos, n);
  b->pos += n;
  Scheme_Object *v = scheme_read_datum(port, b->ht);
  if (SCHEME_EOFP(v)) bad_contents(b, byte);
  /* outside a quoted datum no later resolution reaches the value */
  if (!b->quote_depth && *b->ht) v = scheme_resolve_placeholders(v, port, *b->ht);
  return v;
}

// Takes n bytes without checking them; callers bound n first with read_length or need.
Scheme_Object *read_symbol(Body *b, long n) {
  const char *s = (const char *)b->buf + b->pos;
  b->pos += n;
  return scheme_intern_exact_symbol(s, (int)n);
}

// Decodes one item at the current position. The flag asks for a list's own spine to come from the
// pair block; elements and tails are read with it off. Scalar classes return from the switch,
// while list classes set k and proper and go on to the spine loop below it.
Scheme_Object *read_item(Body *b, bool spine_from_block) {
  if (scheme_stack_too_deep()) {
    // The arguments are parked in collector memory because the reading goes on from another native
    // stack; read_item_k fetches them there.
    Read_Park *park = MALLOC_ONE(Read_Park);
    park->b = b;
    park->block = spine_from_block;
    scheme_current_thread->ku_extra[0] = (Scheme_Object *)park;
    return scheme_handle_stack_overflow(read_item_k);
  }

  for (;;) {
    need(b, 1, -1);
    int byte = b->buf[b->pos++];
    int cls = class_table[byte];
    long k;
    bool proper;
    switch (cls) {
      case CPT_TEXT: return read_text(b, byte);
      case CPT_SYMBOL: {
        long n = read_length(b, byte);
        return read_symbol(b, n);
      }
      case CPT_STRING: {
        long n = read_length(b, byte);
        Scheme_Object *s = scheme_make_immutable_sized_string((const char *)b->buf + b->pos, n, 1);
        b->pos += n;
        return s;
      }
      case CPT_CHAR: need(b, 1, byte); return scheme_make_char(b->buf[b->pos++]);
      case CPT_INT: return scheme_make_integer(read_bounded(b, byte, SCHEME_MIN_FIXNUM, SCHEME_MAX_FIXNUM));
      case CPT_NULL: return scheme_null;
      case CPT_TRUE: return scheme_true;
      case CPT_FALSE: return scheme_false;
      case CPT_BOX: return scheme_make_box(read_item(b, false));
      // A pair is a list of one element followed by a tail, so it shares the spine loop with the
      // longer classes.
      case CPT_PAIR:
        k = 1;
        proper = false;
        break;
      // This class carries a tail even for a proper list; the writer then ends it with CPT_NULL.
      case CPT_LIST:
        k = read_length(b, byte);
        proper = false;
        break;
      case CPT_SMALL_PROPER_LIST:
        k = byte - CPT_SMALL_PROPER_LIST;
        if (!k) continue; /* starts no list: the next item stands */
        proper = true;
        break;
      case CPT_SMALL_LIST:
        k = byte - CPT_SMALL_LIST;
        if (!k) continue;
        proper = false;
        break;
      case CPT_VECTOR: {
        k = read_length(b, byte);
        // Filled with #f so that each slot holds a valid value while the elements, whose reading
        // allocates, are still coming in.
        Scheme_Object *v = scheme_make_vector((int)k, scheme_false);
        for (long i = 0; i < k; i++) SCHEME_VEC_ELS(v)[i] = read_item(b, false);
        return v;
      }
      case CPT_TYPED: {
        long t = read_bounded(b, byte, 0, MAX_SHORT);
        return read_typed(b, t, byte);
      }
      case CPT_SMALL_TYPED: return read_typed(b, byte - CPT_SMALL_TYPED, byte);
      // A quoted datum gets a label table of its own, so its label numbers cannot clash with those
      // outside. A label defined in one piece of text may be used in another, so placeholders are
      // resolved once, over the finished datum, after the outer table is back in place.
      case CPT_QUOTE: {
        Scheme_Hash_Table **labels = MALLOC_ONE(Scheme_Hash_Table *);
        Scheme_Hash_Table **saved = b->ht;
        b->ht = labels;
        b->quote_depth++;
        Scheme_Object *v = read_item(b, false);
        b->quote_depth--;
        b->ht = saved;
        if (*labels) v = scheme_resolve_placeholders(v, b->port, *labels);
        return v;
      }
      // The number is the built-in's index from 1 up to the current count. A number whose bucket
      // no longer qualifies gives null and is treated as bad contents.
      case CPT_REFERENCE: {
        Scheme_Object *v = builtin_value(read_bounded(b, byte, 1, scheme_builtin_count));
        if (!v) bad_contents(b, byte);
        return v;
      }
      case CPT_LOCAL: return read_local(b, scheme_local_type, read_bounded(b, byte, 0, MAX_SHORT), byte);
      case CPT_LOCAL_UNBOX: return read_local(b, scheme_local_unbox_type, read_bounded(b, byte, 0, MAX_SHORT), byte);
      case CPT_SMALL_LOCAL: return read_local(b, scheme_local_type, byte - CPT_SMALL_LOCAL, byte);
      case CPT_SMALL_LOCAL_UNBOX: return read_local(b, scheme_local_unbox_type, byte - CPT_SMALL_LOCAL_UNBOX, byte);
      case CPT_SVECTOR: return read_short_vector(b, read_length(b, byte), byte);
      case CPT_SMALL_SVECTOR: return read_short_vector(b, byte - CPT_SMALL_SVECTOR, byte);
      case CPT_APPLICATION: {
        long n = read_bounded(b, byte, 0, MAX_SHORT - 1);
        // The operator and each argument take a byte at least, so n + 1 bytes must remain before
        // any of them is read.
        need(b, n + 1, byte);
        return read_application(b, n, byte);
      }
      case CPT_SMALL_APPLICATION: return read_application(b, byte - CPT_SMALL_APPLICATION, byte);
      // The following item must be a vector. It is entered in the table after it has been read,
      // which gives it the next index.
      case CPT_SYMVEC_NEW: {
        Scheme_Object *v = read_item(b, false);
        if (!SCHEME_VECTORP(v)) bad_contents(b, byte);
        symtab_add(v);
        return v;
      }
      case CPT_SYMVEC_REUSE: {
        Scheme_Thread *p = scheme_current_thread;
        long long i = read_block_count(b, byte);
        if (i < 0 || i >= p->symtab_count)
          scheme_raise_exn(MZEXN_READ, b->port, "read (compiled): bad symbol vector reuse index: %d at %ld", (int)i,
                           b->base + b->pos);
        Scheme_Object *old = p->symtab[i];
        int n = SCHEME_VEC_SIZE(old);
        // A reuse yields a fresh vector with the same elements, so storing into it leaves the
        // table's entry unchanged. The copy is skipped for length 0, where the new vector is the
        // shared empty one.
        Scheme_Object *v = scheme_make_vector(n, scheme_false);
        if (n) memcpy(SCHEME_VEC_ELS(v), SCHEME_VEC_ELS(old), sizeof(Scheme_Object *) * n);
        return v;
      }
      case CPT_SMALL_INT: return scheme_make_integer(byte - CPT_SMALL_INT);
      case CPT_SMALL_SYMBOL: {
        long n = byte - CPT_SMALL_SYMBOL;
        need(b, n, byte);
        return read_symbol(b, n);
      }
      default: bad_contents(b, byte);
    }

    /* A list: k elements, then () or a tail; a tail that is itself a list
       class continues the same spine. */
    Scheme_Object *head = nullptr, *last = nullptr, *tail;
    // Each round reads k elements, then looks at the next byte to see whether the spine goes on.
    // Bytes 9 21 77 22 23 give (0 1 2): a pair with element 0, then 77 = 75 + 2 continues as a
    // proper list of two, 1 and 2.
    for (;;) {
      for (long i = 0; i < k; i++) {
        Scheme_Object *c = cell(spine_from_block, read_item(b, false));
        if (last)
          SCHEME_CDR(last) = c;
        else
          head = c;
        last = c;
      }
      if (proper) {
        tail = scheme_null;
        break;
      }
      need(b, 1, byte);
      // Only looked at, not consumed: if it is no list class, read_item must find it again as the
      // first byte of the tail.
      int next = b->buf[b->pos];
      int ncls = class_table[next];
      if (ncls == CPT_PAIR) {
        b->pos++;
        k = 1;
      } else if (ncls == CPT_LIST) {
        b->pos++;
        k = read_length(b, next);
      } else if (ncls == CPT_SMALL_PROPER_LIST) {
        b->pos++;
        k = next - CPT_SMALL_PROPER_LIST;
        // A count of 0 starts no list here either, so proper stays false and the next round looks
        // at the byte after it.
        if (k) proper = true;
      } else if (ncls == CPT_SMALL_LIST) {
        b->pos++;
        k = next - CPT_SMALL_LIST;
      } else {
        tail = read_item(b, false);
        break;
      }
    }
    // Without any elements there is no cell to attach the tail to, so the tail itself is the
    // value.
    if (!last) return tail;
    SCHEME_CDR(last) = tail;
    return head;
  }
}

// Both limits are included, so passing the same number twice, as the field count check does,
// demands exactly that value.
bool fixnum_in(Scheme_Object *o, long lo, long hi) {
  return SCHEME_INTP(o) && SCHEME_INT_VAL(o) >= lo && SCHEME_INT_VAL(o) <= hi;
}

/* The forms of types whose readers live in other files, checked before
   their readers see them. */
bool foreign_form_ok(int type, Scheme_Object *form) {
  // Types not listed are accepted here; their readers can still refuse a form by returning null,
  // which apply_type_reader turns into exn:read.
  switch (type) {
    case scheme_variable_type: return SCHEME_SYMBOLP(form);
    case scheme_local_type:
    case scheme_local_unbox_type: return fixnum_in(form, 0, MAX_SHORT);
    case scheme_struct_info_type: {
      /* (name-count field-count name parent-code field ...) */
      Scheme_Object *l = form;
      Scheme_Object *items[4];
      for (int i = 0; i < 4; i++) {
        if (!SCHEME_PAIRP(l)) return false;
        items[i] = SCHEME_CAR(l);
        l = SCHEME_CDR(l);
      }
      int nf = scheme_proper_list_length(l);
      // The stated field count must equal the number of fields that follow: (5 2 point #f x y) has
      // 2 and two symbols after the fourth item, so it passes. An improper rest gives a negative
      // length and fails before the loop walks it.
      if (nf < 0 || !fixnum_in(items[1], nf, nf) || !fixnum_in(items[0], 0, MAX_SHORT) || !SCHEME_SYMBOLP(items[2]))
        return false;
      for (; SCHEME_PAIRP(l); l = SCHEME_CDR(l))
        if (!SCHEME_SYMBOLP(SCHEME_CAR(l))) return false;
      return true;
    }
    default: return true;
  }
}

// Checks the form, runs the type's reader on it and raises if the reader returns null. The port is
// published in the thread for the reader's use and the earlier one put back afterwards, since
// reads can nest.
Scheme_Object *apply_type_reader(Body *b, int type, Scheme_Object *form, int byte) {
  if (!foreign_form_ok(type, form)) bad_contents(b, byte);
  /* the structure reader keeps its field list */
  if (type == scheme_struct_info_type) form = scheme_copy_list_cells(form, 0x7FFFFFFF);
  Scheme_Object *port = scheme_current_thread->compiled_read_port;
  scheme_current_thread->compiled_read_port = b->port;
  Scheme_Object *v = scheme_type_readers[type](form);
  scheme_current_thread->compiled_read_port = port;
  if (!v) bad_contents(b, byte);
  return v;
}

/* Reads the body bytes, in pieces so that a count beyond the port's end
   does not allocate more than the port holds. */
unsigned char *read_body_bytes(Scheme_Object *port, long n) {
  long cap = n < 65536 ? n : 65536;
  unsigned char *buf = (unsigned char *)scheme_malloc_atomic(cap ? cap : 1);
  long got = 0;
  while (got < n) {
    if (got == cap) {
      long nc = cap * 2 < n ? cap * 2 : n;
      unsigned char *nb = (unsigned char *)scheme_malloc_atomic(nc);
      memcpy(nb, buf, got);
      buf = nb;
      cap = nc;
    }
    long k = scheme_get_port_chars(port, cap - got, (char *)buf, got);
    if (k <= 0) break;
    got += k;
  }
  if (got != n) scheme_raise_exn(MZEXN_READ, port, "read (compiled): bad count: %ld != %ld", got, n);
  return buf;
}

/* ------------------------------------------------------------ writing */

/* Growing byte buffer; a null buffer only counts. */
struct Out {
  // The counting flag, not the buffer pointer, selects the pass that adds up lengths and stores
  // nothing.
  unsigned char *buf;
  long len, cap;
  bool counting;
};

void out_bytes(Out *o, const void *s, long n) {
  if (o->counting) {
    o->len += n;
    return;
  }
  if (o->len + n > o->cap) {
    // Doubling keeps the copying cheap over many small writes, and adding n makes room for a
    // single piece longer than the whole buffer.
    long nc = 2 * o->cap + n + 16;
    unsigned char *nb = (unsigned char *)scheme_malloc_atomic(nc);
    memcpy(nb, o->buf, o->len);
    o->buf = nb;
    o->cap = nc;
  }
  memcpy(o->buf + o->len, s, n);
  o->len += n;
}

inline void out_byte(Out *o, int c) {
  unsigned char ch = (unsigned char)c;
  out_bytes(o, &ch, 1);
}

// Uses the encoding that read_block_count takes apart: 252 is the single byte 252, 300 becomes 253
// 44 1 0 0, and -5 becomes 254 5.
void out_count(Out *o, long v) {
  if (v >= 0 && v < 253) {
    out_byte(o, (int)v);
  } else if (v < 0 && v >= -255) {
    out_byte(o, 254);
    out_byte(o, (int)-v);
  } else {
    unsigned long u = v >= 0 ? (unsigned long)v : (unsigned long)-v;
    unsigned char s[5] = {(unsigned char)(v >= 0 ? 253 : 255), (unsigned char)(u & 0xFF),
                          (unsigned char)((u >> 8) & 0xFF), (unsigned char)((u >> 16) & 0xFF),
                          (unsigned char)((u >> 24) & 0xFF)};
    out_bytes(o, s, 5);
  }
}

/* All-symbol vectors written so far in a record, keyed by their contents. */
struct Vec_Table {
  // An open-addressing hash table. The index of a key is its place in the order of writing, which
  // must match the entry number the reader gives the same vector in symtab_add.
  long size, count;
  Scheme_Object **keys; /* scanned */
  long *index;
};

Vec_Table *make_vec_table() {
  Vec_Table *t = MALLOC_ONE(Vec_Table);
  t->size = 31;
  t->count = 0;
  t->keys = MALLOC_N(Scheme_Object *, t->size);
  memset(t->keys, 0, sizeof(Scheme_Object *) * t->size);
  t->index = MALLOC_N_ATOMIC(long, t->size);
  return t;
}

// Compares elements by identity, which suffices for the fixnums and symbols these vectors hold.
bool same_elements(Scheme_Object *a, Scheme_Object *b) {
  int n = SCHEME_VEC_SIZE(a);
  if (n != SCHEME_VEC_SIZE(b)) return false;
  for (int i = 0; i < n; i++)
    if (SCHEME_VEC_ELS(a)[i] != SCHEME_VEC_ELS(b)[i]) return false;
  return true;
}

/* Slot of a vector with these contents, or of the empty slot for it. */
long vec_slot(Vec_Table *t, Scheme_Object *v) {
  unsigned long h = 0, h2 = 0;
  for (int i = 0; i < SCHEME_VEC_SIZE(v); i++) {
    unsigned long w = (unsigned long)(uintptr_t)SCHEME_VEC_ELS(v)[i];
    h += w;
    h2 += w & 0x555;
  }
  unsigned long step = (h2 % (unsigned long)(t->size - 1)) + 1;
  unsigned long i = h % (unsigned long)t->size;
  while (t->keys[i] && !same_elements(t->keys[i], v)) i = (i + step) % (unsigned long)t->size;
  return (long)i;
}

// Adds a vector that the caller has already looked up without success. The table grows before it
// would be more than half full: from 31 slots on the 16th vector, to 63, which is then raised to
// the prime 67.
void vec_add(Vec_Table *t, Scheme_Object *v) {
  if (2 * (t->count + 1) > t->size) {
    Vec_Table old = *t;
    t->size = 2 * t->size + 1;
    /* keep the size odd and the steps below it coprime: a prime is simplest */
    for (;;) {
      bool prime = true;
      for (long d = 3; d * d <= t->size; d += 2)
        if (t->size % d == 0) {
          prime = false;
          break;
        }
      if (prime) break;
      t->size += 2;
    }
    t->keys = MALLOC_N(Scheme_Object *, t->size);
    memset(t->keys, 0, sizeof(Scheme_Object *) * t->size);
    t->index = MALLOC_N_ATOMIC(long, t->size);
    for (long j = 0; j < old.size; j++)
      if (old.keys[j]) {
        long s = vec_slot(t, old.keys[j]);
        t->keys[s] = old.keys[j];
        // Entries move to new slots but keep their index, since those numbers may already stand in
        // the output.
        t->index[s] = old.index[j];
      }
  }
  long s = vec_slot(t, v);
  t->keys[s] = v;
  // The number given here is what a later CPT_SYMVEC_REUSE writes.
  t->index[s] = t->count++;
}

struct Writer {
  Out out;
  // Remade by write_body for each pass, so the counting pass and the real one number the vectors
  // alike.
  Vec_Table *symtab;
  Scheme_Mark_Table *labels; /* of the quoted datum being written, or null */
  bool pbox, pstruct;
};

void write_item(Writer *w, Scheme_Object *v);

struct Write_Park {
  Writer *w;
  Scheme_Object *v;
};

// Continues write_item on a fresh stack. The output is collected in the writer, so the returned
// void only satisfies the overflow handler.
Scheme_Object *write_item_k() {
  Scheme_Thread *p = scheme_current_thread;
  Write_Park *park = (Write_Park *)p->ku_extra[0];
  p->ku_extra[0] = nullptr;
  write_item(park->w, park->v);
  return scheme_void;
}

inline bool compound(Writer *w, Scheme_Object *o) { return scheme_graph_node(o, w->pbox, w->pstruct); }

// A mark of 2 or more means a label is due but not yet printed; a negative mark means it has been
// printed. Other marks mean the value needs no label.
bool labelled(Writer *w, Scheme_Object *o) {
  if (!w->labels || !compound(w, o)) return false;
  long m = scheme_mark_table_get(w->labels, o);
  return m >= 2 || m < 0;
}

/* Text of a value inside a quoted datum, with the datum's labels. */
struct Text {
  char *s;
  long len, cap;
};

void text_add(Text *t, const char *s, long n) {
  if (t->len + n + 1 > t->cap) {
    long nc = 2 * t->cap + n + 16;
    char *ns = (char *)scheme_malloc_atomic(nc);
    memcpy(ns, t->s, t->len);
    t->s = ns;
    t->cap = nc;
  }
  memcpy(t->s + t->len, s, n);
  t->len += n;
}

void text_value(Writer *w, Text *t, Scheme_Object *o);

struct Text_Park {
  Writer *w;
  Text *t;
  Scheme_Object *o;
};

Scheme_Object *text_value_k() {
  Scheme_Thread *p = scheme_current_thread;
  Text_Park *park = (Text_Park *)p->ku_extra[0];
  p->ku_extra[0] = nullptr;
  text_value(park->w, park->t, park->o);
  return scheme_void;
}

// Prints one value of a quoted datum with #n= and #n# labels. Marks hold the label number plus 2,
// so label 0 is 2 before it is defined and -2 after. A pair that is its own cdr prints as #0=(a .
// #0#).
void text_value(Writer *w, Text *t, Scheme_Object *o) {
  if (scheme_stack_too_deep()) {
    Text_Park *park = MALLOC_ONE(Text_Park);
    park->w = w;
    park->t = t;
    park->o = o;
    scheme_current_thread->ku_extra[0] = (Scheme_Object *)park;
    scheme_handle_stack_overflow(text_value_k);
    return;
  }
  char num[40];
  if (w->labels && compound(w, o)) {
    // The mark is negated as soon as the definition is printed and before the contents are
    // visited, so a reference back from inside finds a negative mark and prints #n# instead of
    // recursing forever.
    long *m = scheme_mark_table_slot(w->labels, o, false);
    if (m && *m >= 2) {
      scheme_sprintf(num, sizeof(num), "#%ld=", *m - 2);
      text_add(t, num, (long)strlen(num));
      *m = -*m;
    } else if (m && *m < 0) {
      scheme_sprintf(num, sizeof(num), "#%ld#", -*m - 2);
      text_add(t, num, (long)strlen(num));
      return;
    }
  }
  if (!compound(w, o)) {
    long n;
    char *s = scheme_write_to_string(o, &n);
    text_add(t, s, n);
    return;
  }
  switch (_SCHEME_TYPE(o)) {
    case scheme_pair_type:
      text_add(t, "(", 1);
      text_value(w, t, SCHEME_CAR(o));
      o = SCHEME_CDR(o);
      // The run stops at a labelled pair, because a label can only stand before a whole datum;
      // that pair is then written after a dot.
      while (SCHEME_PAIRP(o) && !labelled(w, o)) {
        text_add(t, " ", 1);
        text_value(w, t, SCHEME_CAR(o));
        o = SCHEME_CDR(o);
      }
      if (!SCHEME_NULLP(o)) {
        text_add(t, " . ", 3);
        text_value(w, t, o);
      }
      text_add(t, ")", 1);
      return;
    case scheme_vector_type:
      text_add(t, "#(", 2);
      for (int i = 0; i < SCHEME_VEC_SIZE(o); i++) {
        if (i) text_add(t, " ", 1);
        text_value(w, t, SCHEME_VEC_ELS(o)[i]);
      }
      text_add(t, ")", 1);
      return;
    case scheme_box_type:
      text_add(t, "#&", 2);
      text_value(w, t, SCHEME_BOX_VAL(o));
      return;
    default: { /* structure, printed as with print-struct */
      // The type's name comes first and the slots follow in vector syntax, so the text reads back
      // as a vector.
      Scheme_Structure *s = (Scheme_Structure *)o;
      Scheme_Object *name = s->stype->name;
      text_add(t, "#(", 2);
      text_add(t, SCHEME_SYM_VAL(name), SCHEME_SYM_LEN(name));
      for (int i = 0; i < s->stype->num_slots; i++) {
        text_add(t, " ", 1);
        text_value(w, t, s->slots[i]);
      }
      text_add(t, ")", 1);
      return;
    }
  }
}

// Writes a value as printed text with its length in front, so the reader knows where it ends.
// Compound values in a quoted datum go through text_value, which shares the datum's label marks;
// other values use the ordinary printer.
void write_text(Writer *w, Scheme_Object *v) {
  const char *s;
  long n;
  if (w->labels && compound(w, v)) {
    // Allocated from the collector, because text_value may continue on another native stack and
    // still needs it.
    Text *t = MALLOC_ONE(Text);
    text_value(w, t, v);
    s = t->s;
    n = t->len;
  } else {
    s = scheme_write_to_string(v, &n);
  }
  out_byte(&w->out, CPT_TEXT);
  out_count(&w->out, n);
  out_bytes(&w->out, s, n);
}

// The first pair is accepted without a label test, since write_item sends labelled values to
// write_text before coming here. A proper list of up to 49 elements needs no tail: (0 1 2) is 78
// 21 22 23, while (0 . 1) is 126 21 22.
void write_pair(Writer *w, Scheme_Object *v) {
  /* the run of unlabelled pairs along the cdrs (outside a quoted datum the
     data has no cycle) */
  long n = 0;
  Scheme_Object *l = v;
  while (SCHEME_PAIRP(l) && (l == v || !labelled(w, l))) {
    n++;
    l = SCHEME_CDR(l);
  }
  if (SCHEME_PAIRP(l)) {
    /* stopped at a labelled pair */
    for (Scheme_Object *p = v; p != l; p = SCHEME_CDR(p)) {
      out_byte(&w->out, CPT_PAIR);
      write_item(w, SCHEME_CAR(p));
    }
    write_item(w, l);
    return;
  }
  if (n <= 49) {
    out_byte(&w->out, (SCHEME_NULLP(l) ? CPT_SMALL_PROPER_LIST : CPT_SMALL_LIST) + (int)n);
  } else {
    out_byte(&w->out, CPT_LIST);
    out_count(&w->out, n);
  }
  for (Scheme_Object *p = v; SCHEME_PAIRP(p); p = SCHEME_CDR(p)) write_item(w, SCHEME_CAR(p));
  // CPT_LIST has no proper variant, so a proper list of 50 or more elements writes its ()
  // explicitly.
  if (!SCHEME_NULLP(l) || n > 49) write_item(w, l);
}

// A vector of nothing but symbols and fixnums is written in full once and by number afterwards; an
// empty vector counts as one. Such vectors contain no other vectors, so numbering before the
// elements are written agrees with the reader, which numbers after reading them.
void write_vector(Writer *w, Scheme_Object *v) {
  int n = SCHEME_VEC_SIZE(v);
  bool symbols = true;
  for (int i = 0; i < n && symbols; i++) {
    Scheme_Object *e = SCHEME_VEC_ELS(v)[i];
    if (!SCHEME_INTP(e) && !SCHEME_SYMBOLP(e)) symbols = false;
  }
  if (symbols && w->symtab) {
    long s = vec_slot(w->symtab, v);
    if (w->symtab->keys[s]) {
      out_byte(&w->out, CPT_SYMVEC_REUSE);
      out_count(&w->out, w->symtab->index[s]);
      return;
    }
    out_byte(&w->out, CPT_SYMVEC_NEW);
    // Control goes on into the plain vector code below, because CPT_SYMVEC_NEW is only a prefix to
    // a complete vector item.
    vec_add(w->symtab, v);
  }
  out_byte(&w->out, CPT_VECTOR);
  out_count(&w->out, n);
  for (int i = 0; i < n; i++) write_item(w, SCHEME_VEC_ELS(v)[i]);
}

// Values of these types are looked up among the built-ins first, so a built-in is written as a
// reference to its name's bucket and not by its contents.
bool replaced_by_bucket(short t) {
  switch (t) {
    case scheme_prim_type:
    case scheme_closed_prim_type:
    case scheme_closure_form_type:
    case scheme_closure_type:
    case scheme_case_closure_type:
    case scheme_cont_type:
    case scheme_escaping_cont_type:
    case scheme_struct_type_type:
    case scheme_class_type:
    case scheme_eof_type: return true;
    default: return false;
  }
}

/* A case-lambda value whose clauses capture nothing, as the form that
   makes it. */
Scheme_Object *case_lambda_as_code(Scheme_Object *v) {
  Scheme_Case_Lambda *cl = (Scheme_Case_Lambda *)v;
  int n = SCHEME_CASE_COUNT(cl);
  Scheme_Object *tag = scheme_intern_symbol("cl");
  Scheme_Syntax_Executer f = scheme_find_syntax_executor(tag);
  if (!f) return nullptr;
  // One clause that is no closure, or whose keyex is 0, rules out the whole conversion; null sends
  // write_item on to its general handling.
  for (int i = 0; i < n; i++)
    if (!SCHEME_CLOSUREP(cl->array[i]) || !cl->array[i]->keyex) return nullptr;
  // The record has room for one clause, so n - 1 are added; the test keeps n = 0 from asking for a
  // negative number.
  Scheme_Case_Lambda_Code *c = (Scheme_Case_Lambda_Code *)GC_alloc(sizeof(Scheme_Case_Lambda_Code) +
                                                                   (n > 0 ? n - 1 : 0) * sizeof(Scheme_Object *));
  c->so.type = scheme_case_lambda_sequence_type;
  c->so.keyex = (short)n;
  c->name = cl->name;
  for (int i = 0; i < n; i++) c->array[i] = cl->array[i];
  return scheme_make_syntax_compiled(f, (Scheme_Object *)c);
}

void write_typed(Writer *w, short t, Scheme_Object *v) {
  if (t > _scheme_last_type_ - 1) {
    // The writer runs over the data twice, and leaving out the counting pass makes the warning
    // appear once.
    if (!w->out.counting) scheme_warning("internal error: bad type with writer");
    return;
  }
  // The type's own writer turns the record into plain data, which write_item then encodes like any
  // other. Types 0 to 24 fit in the class byte, such as 74 for type 24; type 30 takes 12 and 30.
  Scheme_Object *form = scheme_type_writers[t](v);
  if (t <= 24) {
    out_byte(&w->out, CPT_SMALL_TYPED + t);
  } else {
    out_byte(&w->out, CPT_TYPED);
    out_count(&w->out, t);
  }
  write_item(w, form);
}

Scheme_Object *minus_v_form() { return scheme_make_pair(scheme_intern_symbol("-v"), scheme_null); }

// Writes one value. The order of the tests matters: labelled values become text, built-in values
// are exchanged for their buckets, and cyclic data outside a quote is wrapped in one, all before
// the type is dispatched on. A type without a case goes to its registered writer, and without one
// to printed text.
void write_item(Writer *w, Scheme_Object *v) {
  if (scheme_stack_too_deep()) {
    Write_Park *park = MALLOC_ONE(Write_Park);
    park->w = w;
    park->v = v;
    scheme_current_thread->ku_extra[0] = (Scheme_Object *)park;
    scheme_handle_stack_overflow(write_item_k);
    return;
  }
  Out *o = &w->out;
  if (SCHEME_INTP(v)) {
    long n = SCHEME_INT_VAL(v);
    if (n >= 0 && n <= 9) {
      out_byte(o, CPT_SMALL_INT + (int)n);
    } else {
      out_byte(o, CPT_INT);
      out_count(o, n);
    }
    return;
  }
  if (labelled(w, v)) {
    write_text(w, v);
    return;
  }
  short t = _SCHEME_TYPE(v);
  if (replaced_by_bucket(t)) {
    make_builtin_tables();
    Scheme_Object *b =
        builtin_reverse ? (Scheme_Object *)scheme_lookup_in_table(builtin_reverse, (const char *)v) : nullptr;
    if (b) {
      // From here on the value is treated as a variable: a numbered bucket is written as
      // CPT_REFERENCE, another one by the writer for variables.
      v = b;
      t = scheme_variable_type;
    }
  }
  // Cyclic data needs labels, and these exist only inside a quote. While the quoted datum is
  // written the labels are set, so this test is not taken again for it.
  if (!w->labels && compound(w, v) && scheme_graph_cyclic(v, w->pbox, w->pstruct)) {
    write_item(w, scheme_quote_compound_literal(v));
    return;
  }
  switch (t) {
    case scheme_closure_type:
    case scheme_closure_form_type:
      // A nonzero keyex lets the code stand in for the closure. Otherwise the closure goes to the
      // general handling below the switch.
      if (v->keyex) {
        write_item(w, (Scheme_Object *)((Scheme_Closure *)v)->code);
        return;
      }
      break;
    case scheme_case_closure_type:
      if (v->keyex) {
        Scheme_Object *code = case_lambda_as_code(v);
        if (code) {
          write_item(w, code);
          return;
        }
      }
      break;
    case scheme_symbol_type: {
      long n = SCHEME_SYM_LEN(v);
      // Up to 18 characters the length fits in the class byte: a three-letter symbol starts with
      // 34.
      if (n < 19) {
        out_byte(o, CPT_SMALL_SYMBOL + (int)n);
      } else {
        out_byte(o, CPT_SYMBOL);
        out_count(o, n);
      }
      out_bytes(o, SCHEME_SYM_VAL(v), n);
      return;
    }
    case scheme_string_type:
      out_byte(o, CPT_STRING);
      out_count(o, SCHEME_STRLEN_VAL(v));
      out_bytes(o, SCHEME_STR_VAL(v), SCHEME_STRLEN_VAL(v));
      return;
    case scheme_char_type:
      out_byte(o, CPT_CHAR);
      out_byte(o, SCHEME_CHAR_VAL(v));
      return;
    case scheme_null_type: out_byte(o, CPT_NULL); return;
    case scheme_true_type: out_byte(o, CPT_TRUE); return;
    case scheme_false_type: out_byte(o, CPT_FALSE); return;
    case scheme_box_type:
      // With print-box off a box is not treated as compound data and falls through to the general
      // handling.
      if (w->pbox) {
        out_byte(o, CPT_BOX);
        write_item(w, SCHEME_BOX_VAL(v));
        return;
      }
      break;
    case scheme_pair_type: write_pair(w, v); return;
    case scheme_vector_type: write_vector(w, v); return;
    case scheme_local_type:
    case scheme_local_unbox_type: {
      int p = SCHEME_LOCAL_POS(v);
      bool unbox = t == scheme_local_unbox_type;
      // Positions 0 to 14 fit in the class byte: position 3 is 178, or 193 for the unboxing kind.
      if (p >= 0 && p <= 14) {
        out_byte(o, (unbox ? CPT_SMALL_LOCAL_UNBOX : CPT_SMALL_LOCAL) + p);
      } else {
        out_byte(o, unbox ? CPT_LOCAL_UNBOX : CPT_LOCAL);
        out_count(o, p);
      }
      return;
    }
    case scheme_application_type: {
      Scheme_App_Rec *app = (Scheme_App_Rec *)v;
      int k = app->so.keyex;
      if (k <= 9) {
        out_byte(o, CPT_SMALL_APPLICATION + k);
      } else {
        out_byte(o, CPT_APPLICATION);
        out_count(o, k);
      }
      // Includes args[k], because k leaves out the operator. Each item passes through
      // scheme_quote_compound_literal first, so that compound data among them is written as a
      // quoted datum.
      for (int i = 0; i <= k; i++) write_item(w, scheme_quote_compound_literal(app->args[i]));
      return;
    }
    case scheme_variable_type:
      if (SCHEME_BUCKET_FLAGS(v) & GLOB_HAS_REF_ID) {
        out_byte(o, CPT_REFERENCE);
        out_count(o, SCHEME_BUCKET_ID(v));
        return;
      }
      break;
    // Labels are assigned over the whole datum before any of it is written, since sharing must be
    // known when a value is first met. Numbers start at 2, the offset text_value subtracts. The
    // outer table is put back afterwards, so nested quotes keep separate labels, as they do in the
    // reader.
    case scheme_quote_compilation_type: {
      Scheme_Object *datum = ((Scheme_Quote_Compilation *)v)->datum;
      Scheme_Mark_Table *saved = w->labels;
      Scheme_Mark_Table *labels = scheme_make_mark_table(101);
      long *counter = MALLOC_ONE_ATOMIC(long);
      *counter = 2;
      w->labels = labels;
      scheme_graph_assign_labels(datum, w->pbox, w->pstruct, labels, counter);
      out_byte(o, CPT_QUOTE);
      write_item(w, datum);
      w->labels = saved;
      return;
    }
    case scheme_svector_type: {
      Scheme_Short_Vector *sv = (Scheme_Short_Vector *)v;
      int k = sv->count;
      if (k <= 24) {
        out_byte(o, CPT_SMALL_SVECTOR + k);
      } else {
        out_byte(o, CPT_SVECTOR);
        out_count(o, k);
      }
      // Last number first, the order in which read_short_vector fills the array.
      for (int i = k; i-- > 0;) out_count(o, sv->vals[i]);
      return;
    }
    // Void has no class of its own; it is written as a syntax record whose form is the list (-v).
    case scheme_void_type:
      out_byte(o, CPT_SMALL_TYPED + (int)scheme_syntax_type);
      write_item(w, minus_v_form());
      return;
    default: break;
  }
  if (t >= 0 && t < scheme_num_types() && scheme_type_writers[t]) {
    write_typed(w, t, v);
    return;
  }
  write_text(w, v);
}

// Called for the counting pass and again for the real one, with the print settings and the tables
// set up afresh so that both take the same decisions. The top record's type byte is left out,
// because scheme_read_compiled supplies that type itself.
void write_body(Writer *w, Scheme_Object *code) {
  Scheme_Config *config = scheme_current_config();
  Scheme_Object *pb = config ? scheme_get_param(config, MZCONFIG_PRINT_BOX) : nullptr;
  Scheme_Object *ps = config ? scheme_get_param(config, MZCONFIG_PRINT_STRUCT) : nullptr;
  w->pbox = pb ? SCHEME_TRUEP(pb) : true;
  w->pstruct = ps ? SCHEME_TRUEP(ps) : false;
  w->symtab = make_vec_table();
  w->labels = nullptr;
  write_item(w, scheme_type_writers[scheme_compilation_top_type](code));
}

void install_forms() {
  init_class_table();
  scheme_install_compiled_forms();
}

}  // namespace

/* ------------------------------------------------------------ interfaces */

extern "C" {

// The count encoding of read_block_count, taken from a port because the body is not yet in memory.
// A port that ends within the count raises with the number of bytes received and expected.
long scheme_read_compiled_count(Scheme_Object *port) {
  int c = scheme_get_port_char(port);
  if (c < 0) scheme_raise_exn(MZEXN_READ, port, "read (compiled): bad count: %ld != %ld", 0L, 1L);
  if (c < 253) return c;
  int n = c == 254 ? 1 : 4;
  unsigned long v = 0;
  for (int i = 0; i < n; i++) {
    int d = scheme_get_port_char(port);
    if (d < 0) scheme_raise_exn(MZEXN_READ, port, "read (compiled): bad count: %ld != %ld", (long)i, (long)n);
    v |= (unsigned long)d << (8 * i);
  }
  if (c == 254) return -(long)v;
  if (v > 0x7FFFFFFFUL) return c == 253 ? -1 : (long)0x80000000UL; /* no such body */
  return c == 253 ? (long)v : -(long)v;
}

// Starts at the count, with the #` already consumed. The forms are installed first, since decoding
// depends on the class table and the type readers. On return the caller's graph table holds the
// labels met in the body's text.
Scheme_Object *scheme_read_compiled(Scheme_Object *port, Scheme_Hash_Table **graph_table) {
  install_forms();
  long n = scheme_read_compiled_count(port);
  if (n < 0) scheme_raise_exn(MZEXN_READ, port, "read (compiled): bad count: %ld != %ld", 0L, n);
  /* state that deep items reach from a fresh native stack lives in
     collector memory, not on this stack */
  Body *b = MALLOC_ONE(Body);
  b->buf = read_body_bytes(port, n);
  b->size = n;
  b->pos = 0;
  // The port now stands just after the body, so going back n gives the position of its first byte,
  // which error messages add to the offset.
  b->base = scheme_input_port_position(port) - n;
  b->port = port;
  b->ht = MALLOC_ONE(Scheme_Hash_Table *);
  *b->ht = graph_table ? *graph_table : nullptr;
  b->quote_depth = 0;

  Scheme_Thread *p = scheme_current_thread;
  /* a record read inside nested text of another keeps the outer table */
  Scheme_Object **saved_tab = p->symtab;
  long saved_size = p->symtab_size, saved_count = p->symtab_count;
  // The record starts with an empty table, because the writer numbers symbol vectors from 0 in
  // each record.
  p->symtab = nullptr;
  p->symtab_size = 0;
  p->symtab_count = 0;

  Scheme_Object *code = read_typed(b, scheme_compilation_top_type, -1);
  // The top record must use up the body exactly; leftover bytes mean that the count and the
  // contents disagree.
  if (b->pos != b->size) bad_contents(b, b->buf[b->pos]);
  if (graph_table) *graph_table = *b->ht;

  p = scheme_current_thread;
  p->symtab = saved_tab;
  p->symtab_size = saved_size;
  p->symtab_count = saved_count;
  return code;
}

// Writes the record in two passes, because the body's length stands before it and is itself of
// variable size. The result can contain zero bytes, so its extent is the length stored through
// len.
char *scheme_write_compiled(Scheme_Object *code, long *len) {
  install_forms();
  /* in collector memory: deep items reach it from a fresh native stack */
  Writer *counter = MALLOC_ONE(Writer);
  counter->out.counting = true;
  write_body(counter, code);
  long n = counter->out.len;

  Writer *w = MALLOC_ONE(Writer);
  // The header takes at most 7 bytes, 2 for the mark and 5 for the count, so the buffer does not
  // have to grow while the body is written.
  w->out.cap = n + 8;
  w->out.buf = (unsigned char *)scheme_malloc_atomic(w->out.cap);
  out_byte(&w->out, '#');
  out_byte(&w->out, '`');
  out_count(&w->out, n);
  long header = w->out.len;
  write_body(w, code);
  // The count has already been written, so a body of another length would make the record
  // unreadable; this catches data that changed between the passes.
  if (w->out.len - header != n) scheme_raise_error("internal error: compiled code changed while written");
  if (len) *len = w->out.len;
  return (char *)w->out.buf;
}

Scheme_Object *scheme_make_short_vector(int count, const short *items) {
  Scheme_Short_Vector *sv = MALLOC_ONE(Scheme_Short_Vector);
  sv->so.type = scheme_svector_type;
  sv->count = count;
  // Allocates room for one number even when the count is 0. The items are copied, so the caller
  // keeps its own array.
  sv->vals = (short *)scheme_malloc_atomic(sizeof(short) * (count > 0 ? count : 1));
  if (count > 0) memcpy(sv->vals, items, sizeof(short) * count);
  return (Scheme_Object *)sv;
}

Scheme_Object *scheme_builtin_value(long index) { return builtin_value(index); }

// Brings the reverse table up to date, then looks the value up by identity. Fixnums give null at
// once, as the table holds none; so does a value that is not a built-in's.
Scheme_Bucket *scheme_builtin_bucket_of(Scheme_Object *value) {
  make_builtin_tables();
  if (!builtin_reverse || SCHEME_INTP(value)) return nullptr;
  return (Scheme_Bucket *)scheme_lookup_in_table(builtin_reverse, (const char *)value);
}

Scheme_Object *scheme_eval_compiled_bytes(const unsigned char *bytes, long len) {
  Scheme_Object *port = scheme_make_sized_string_input_port((const char *)bytes, -len);
  Scheme_Object *result = scheme_void;
  // Each record is evaluated before the next one is read, so later records can build on
  // definitions made by earlier ones. The result is that of the last record, or void if there was
  // none.
  for (;;) {
    Scheme_Object *code = scheme_internal_read(port, 1, scheme_current_config());
    if (SCHEME_EOFP(code)) break;
    result = scheme_eval_compiled_multi(code);
  }
  return result;
}

}  // extern "C"

/* A fresh copy of a list's first n cells; the rest is shared. */
extern "C" Scheme_Object *scheme_copy_list_cells(Scheme_Object *l, long n) {
  // With n = 2, the list (a b c) gives new cells for a and b whose cdr leads to the original cell
  // of c. If n is 0 or less, or l is not a pair, l itself comes back.
  Scheme_Object *head = scheme_null, *last = nullptr;
  for (; n > 0 && SCHEME_PAIRP(l); n--, l = SCHEME_CDR(l)) {
    Scheme_Object *c = scheme_make_pair(SCHEME_CAR(l), scheme_null);
    if (last)
      SCHEME_CDR(last) = c;
    else
      head = c;
    last = c;
  }
  if (!last) return l;
  SCHEME_CDR(last) = l;
  return head;
}
