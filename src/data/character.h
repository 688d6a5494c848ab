/* Characters: the 256 shared character records and the character primitives.
   Classification and case follow the POSIX locale: only ASCII letters, digits
   and white space belong to a class. */
#ifndef DATA_CHARACTER_H
#define DATA_CHARACTER_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

extern Scheme_Char scheme_char_constants[256];

void scheme_init_char(Scheme_Env *env);

#ifdef __cplusplus
}
#endif

#endif
