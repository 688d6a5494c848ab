/* Built-in switches of the interpreter. */
#ifndef SCHMINC_H
#define SCHMINC_H

/* The built-in macro blocks are compiled code that refers to built-ins by
   registration index; start-up checks that exactly this many exist. */
#define USE_COMPILED_MACROS 1
#define EXPECTED_PRIM_COUNT 599

/* Words of a fresh value-stack segment. */
#define SCHEME_STACK_SIZE 5000

/* Distance below the stack base at which deep recursion moves to a fresh
   native stack. */
#define SCHEME_STACK_SAFETY_MARGIN 998576

#endif
