/* Hash tables: the shared size table and probe computation. */
#ifndef DATA_HASH_H
#define DATA_HASH_H

#ifdef __cplusplus
extern "C" {
#endif

/* 7, 31, 127, 257, ... 1073741827: every table size is one of these. */
extern const long scheme_hash_primes[];
/* First slot and (even, nonzero) probe step for hash values h and s. */
void scheme_hash_indices(long h, long s, long size, long *h1, long *step);

#ifdef __cplusplus
}
#endif

#endif
