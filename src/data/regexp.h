/* Regular expressions: compiled patterns (type 72) and the engine that
   compiles, matches and expands insertions.

   A compiled pattern is one pointer-free record: the header fields below,
   then the program. The program starts with the magic byte 0234; each node
   is an opcode, a 16-bit big-endian distance to the next node (0: none;
   measured backwards for the back link) and the opcode's operand. A record
   is never changed after compilation. */
#ifndef DATA_REGEXP_H
#define DATA_REGEXP_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Scheme_Regexp {
  Scheme_Object so;
  int nsubexp;   /* capture groups, group 0 (the whole match) included */
  int regsize;   /* bytes in program */
  char regstart; /* byte every match begins with, or 0 */
  char reganch;  /* 1: the pattern starts with "^" at top level */
  int regmust;   /* offset within the record of a literal every match contains, or -1 */
  int regmlen;   /* its length */
  char program[1];
} Scheme_Regexp;

#define SCHEME_REGEXPP(o) SCHEME_HAS_TYPE(o, scheme_regexp_type)

/* Compiles len bytes of pattern text (NUL is an ordinary byte); pattern
   errors raise exn:misc "regexp: ...". */
Scheme_Regexp *regexp_compile(const char *pattern, long len);

/* Searches [subject, subject + len); "^" tests the start of that range.
   On a match returns 1 and fills nsubexp entries of startp and endp with
   pointers into the subject (null for groups that took no part). */
int regexp_exec(Scheme_Regexp *r, const char *subject, long len, const char **startp, const char **endp);

/* regexp_exec with the failure memo tuned: failures are recorded once the
   search has visited memo_after nodes (0: from the start; -1: never; below
   -1: as regexp_exec does, after 4096 plus 4 per subject byte), in a table
   of at most dense_max_bits bits (0: as regexp_exec does), beyond which a
   fixed-size cache is used. *steps (if not null) receives the nodes
   visited. */
int regexp_exec_tuned(Scheme_Regexp *r, const char *subject, long len, const char **startp, const char **endp,
                      long memo_after, unsigned long long dense_max_bits, long long *steps);

/* Expands an insertion text against the groups of a match: "&" and "\n"
   (decimal) stand for groups, "\\" and "\&" for the characters. Returns
   NUL-terminated collector memory and its length in *outlen. */
char *regsub(Scheme_Regexp *r, const char *insert, long ilen, const char *subject, const char **startp,
             const char **endp, long *outlen);

void scheme_init_regexp(Scheme_Env *env);

#ifdef __cplusplus
}
#endif

#endif
