/* The compiled-code format: "#`", a compact byte count and that many bytes
   of byte-coded items. The writer is the printer's compact mode for
   compiled-code records (type 74); the reader is entered by the datum
   reader after "#`" when read-accept-compiled is on.

   Contract with the type readers of the type table:
   - A reader gets the marshalled form its writer returned and returns the
     record, or 0 when the form is malformed (the compiled-code reader then
     raises its read error).
   - The outermost list cells of a form come from a per-thread block and are
     reused by later reads: a reader copies what it keeps of them.
   - Corrupted or truncated input raises exn:read; counts and lengths never
     lead the reader outside the body or a table. */
#ifndef IO_COMPILED_CODE_H
#define IO_COMPILED_CODE_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Quote node (type 18): a literal that needs its own graph labels. */
typedef struct Scheme_Quote_Compilation {
  Scheme_Object so;
  Scheme_Object *datum;
} Scheme_Quote_Compilation;

/* Compiled code after "#`" on the port; graph_table is the enclosing read's
   label table. */
Scheme_Object *scheme_read_compiled(Scheme_Object *port, Scheme_Hash_Table **graph_table);
/* A count in the compact encoding, from the port. */
long scheme_read_compiled_count(Scheme_Object *port);

/* The whole record of a compiled top-level expression: "#`", the count and
   the body. */
char *scheme_write_compiled(Scheme_Object *code, long *len);

/* Short vector (type 91) of count numbers, copied. */
Scheme_Object *scheme_make_short_vector(int count, const short *items);

/* Built-in globals by registration number, and values back to the constant
   keyword bucket of the start-up namespace that names them, numbered ones
   first (made on first use). */
Scheme_Object *scheme_builtin_value(long index);
Scheme_Bucket *scheme_builtin_bucket_of(Scheme_Object *value);

/* Reads and evaluates every compiled record in the bytes, in the current
   namespace; returns the last result. */
Scheme_Object *scheme_eval_compiled_bytes(const unsigned char *bytes, long len);

/* A fresh copy of a list's first n cells; the rest is shared (type readers
   copy the reusable cells they keep). */
Scheme_Object *scheme_copy_list_cells(Scheme_Object *l, long n);

/* Compact mode (compiled-code format) is entered for type 74 values; the
   compiled-code writer provides it. Returns its bytes. */
char *scheme_write_compiled(Scheme_Object *code, long *len);

/* Compiled code after "#`" (the compiled-code reader). */
Scheme_Object *scheme_read_compiled(Scheme_Object *port, Scheme_Hash_Table **graph_table);

#ifdef __cplusplus
}
#endif

#endif
