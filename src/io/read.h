/* The datum reader. */
#ifndef IO_READ_H
#define IO_READ_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One datum from the port, or scheme_eof; read-accept-compiled from the
   parameterization. */
Scheme_Object *scheme_read(Scheme_Object *port);
Scheme_Object *scheme_internal_read(Scheme_Object *port, int accept_compiled, Scheme_Config *config);
/* Placeholder (type 82): stands for a labelled datum until it is read. */
typedef struct Scheme_Placeholder {
  Scheme_Object so;
  Scheme_Object *value;
} Scheme_Placeholder;
Scheme_Object *scheme_read_datum(Scheme_Object *port, Scheme_Hash_Table **graph_table);
Scheme_Object *scheme_resolve_placeholders(Scheme_Object *obj, Scheme_Object *port, Scheme_Hash_Table *graph_table);

/* Symbols interned by the reader. */
extern Scheme_Object *scheme_quote_symbol, *scheme_quasiquote_symbol, *scheme_unquote_symbol,
    *scheme_unquote_splicing_symbol;

void scheme_init_read(Scheme_Env *env);

Scheme_Object *scheme_read(Scheme_Object *port);

#ifdef __cplusplus
}
#endif

#endif
