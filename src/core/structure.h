/* Structures: record types with single inheritance, their instances and
   the generated constructor, predicate, accessor and mutator procedures.

   A type of depth d has d + 1 ancestors; entry i is its ancestor at depth i
   and the last entry is the type itself, so an instance test is a single
   comparison. A subtype's slots follow its parent's. */
#ifndef CORE_STRUCTURE_H
#define CORE_STRUCTURE_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

/* type 60 "<struct-type>" */
typedef struct Scheme_Struct_Type {
  Scheme_Object so;
  short num_slots;                            /* this type's fields and all its ancestors' */
  short depth;                                /* 0 without a parent */
  Scheme_Object *name;                        /* the symbol struct:NAME */
  struct Scheme_Struct_Type *parent_types[1]; /* depth + 1 entries */
} Scheme_Struct_Type;

/* type 53 "<struct>" */
typedef struct Scheme_Structure {
  Scheme_Object so;
  Scheme_Struct_Type *stype;
  Scheme_Object *slots[1];
} Scheme_Structure;

#define SCHEME_STRUCTP(o) SCHEME_HAS_TYPE(o, scheme_structure_type)
#define SCHEME_STRUCT_TYPEP(o) SCHEME_HAS_TYPE(o, scheme_struct_type_type)
#define SCHEME_STRUCT_TYPE(o) (((Scheme_Structure *)(o))->stype)
#define SCHEME_STRUCT_NUM_SLOTS(o) (((Scheme_Structure *)(o))->stype->num_slots)

/* Flags of generated procedures (closed primitives). */
#define SCHEME_PRIM_STRUCT_PROC 4
#define SCHEME_PRIM_STRUCT_CONSTR 0x80
#define SCHEME_PRIM_STRUCT_PRED 0x40
#define SCHEME_PRIM_STRUCT_GETTER 0x20
#define SCHEME_PRIM_STRUCT_SETTER 8
#define SCHEME_PRIM_STRUCT_FLAGS                                                                               \
  (SCHEME_PRIM_STRUCT_PROC | SCHEME_PRIM_STRUCT_CONSTR | SCHEME_PRIM_STRUCT_PRED | SCHEME_PRIM_STRUCT_GETTER | \
   SCHEME_PRIM_STRUCT_SETTER)
#ifdef __cplusplus
static_assert(!(SCHEME_PRIM_STRUCT_FLAGS &
                (SCHEME_PRIM_IS_FOLDING | SCHEME_PRIM_IS_PRIMITIVE | SCHEME_PRIM_IS_PARAMETER |
                 SCHEME_PRIM_IS_MULTI_RESULT | SCHEME_PRIM_IS_DIRECT | (15 << SCHEME_PRIM_FIXNUM_OP_SHIFT))),
              "a structure procedure's kind shares a bit with another flag of primitives");
#endif

/* Name flags: leave out these names (and values). */
#define SCHEME_STRUCT_NO_TYPE 0x01
#define SCHEME_STRUCT_NO_CONSTR 0x02
#define SCHEME_STRUCT_NO_PRED 0x04
#define SCHEME_STRUCT_NO_GET 0x08
#define SCHEME_STRUCT_NO_SET 0x10

Scheme_Object *scheme_make_struct_type(Scheme_Object *base_name, Scheme_Object *parent, int num_fields);
Scheme_Object *scheme_make_struct_type_from_string(const char *base_name, Scheme_Object *parent, int num_fields);
Scheme_Object **scheme_make_struct_names(Scheme_Object *base_name, Scheme_Object *field_symbols, int flags,
                                         int *count_out);
Scheme_Object **scheme_make_struct_names_from_array(const char *base_name, int num_fields, const char **field_names,
                                                    int flags, int *count_out);
Scheme_Object **scheme_make_struct_values(Scheme_Object *type, Scheme_Object **names, int count, int flags);
Scheme_Object *scheme_make_struct_instance(Scheme_Object *type, int argc, Scheme_Object **argv);
int scheme_is_struct_instance(Scheme_Object *type, Scheme_Object *v);
Scheme_Object *scheme_struct_ref(Scheme_Object *s, int i);
void scheme_struct_set(Scheme_Object *s, int i, Scheme_Object *v);
int scheme_struct_equal(Scheme_Object *a, Scheme_Object *b);

/* Built-in types (registered roots, made by scheme_init_struct). */
extern Scheme_Object *scheme_arity_at_least, *scheme_date, *scheme_unit_with_signature;
Scheme_Object *scheme_make_arity_at_least(int n);

/* The `struct` form: compile, link-time executer and marshal forms. */
Scheme_Object *scheme_struct_execute(Scheme_Object *data);

void scheme_init_struct(Scheme_Env *env);

#ifdef __cplusplus
}
#endif

#endif
