/* The runtime entry table of dynamic extensions: slot contents in slot order
   (io/extension_entries.h). */
#ifndef IO_EXTENSION_TABLE_H
#define IO_EXTENSION_TABLE_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Fills a fresh table; the EXT_NULL slots stay null. */
void scheme_fill_extension_table(void **table);

void scheme_extension_table_no_op(void);

#ifdef __cplusplus
}
#endif

#endif
