/* The header of a dynamic extension.

   An extension is a DLL that links against nothing of the runtime: every
   runtime function and constant it uses comes from the entry table that the
   runtime hands to its "scheme_initialize_internal". After this header,
   the runtime's names (scheme_make_pair, scheme_true, scheme_current_thread,
   GC_alloc, ...) reach the table, so extension code reads like runtime code.

   An extension defines the table variable once and exports three entries:

     Scheme_Extension_Table *scheme_extension_table;

     extern "C" __declspec(dllexport) const char *
     scheme_initialize_internal(Scheme_Extension_Table *table) {
       scheme_extension_table = table;
       return LUMEX_VERSION;
     }
     extern "C" __declspec(dllexport) Scheme_Object *scheme_initialize(Scheme_Env *env);
     extern "C" __declspec(dllexport) Scheme_Object *scheme_reload(Scheme_Env *env);

   "scheme_initialize" runs on the first load of the module, "scheme_reload"
   on every later one; their results are the result of load-extension.

   Limits:
   - A slot whose function is not part of the runtime yet is an untyped
     pointer here (and null in the table).
   - Inline helpers of the runtime headers that use runtime variables other
     than the thread, the fuel counter, the constants and the character
     table (the value-stack globals, for instance) are not available.
   - Static variables that hold Scheme values must be registered with
     scheme_register_extension_global before their first store.
   - scheme_setjmp is called through a pointer, so the compiler does not
     know that it returns twice: locals changed after it and read after a
     jump must be volatile. */
#ifndef IO_EXTENSION_API_H
#define IO_EXTENSION_API_H

#include "scheme.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The runtime fills the table by number, as an array of void pointers, while an extension reads it
   by member name. The two views agree only because the entry list produces one pointer-sized
   member per slot, in slot order. The list is expanded here once for the members and again below
   for the checks, so one edit to it changes both. */
typedef struct Scheme_Extension_Table {
/* The member takes its type from the prototype in scheme.h, so no signature is written twice and a
   call through the table is checked like a direct one. This needs the name to mean the real
   function still, which is why the struct must come before the macros at the end of this header. */
#define EXT_FUNC(n, name) __typeof__(&(name)) name;
/* Only the name is used, not a prototype, so the list can hold a function that scheme.h does not
   declare. The slot cannot be called as it is: an extension has to test it for null and cast it to
   the right function type first. */
#define EXT_NULL(n, name) void *name;
/* The string of the primitive plays no part in the layout; the runtime uses it to find the
   function. Such a slot stays null until the built-in namespace holds the primitive, and the
   runtime tries again before it hands the table to another module. As the table memory is shared,
   a slot that was null for one extension can be filled later for it too. */
#define EXT_PRIM(n, member, prim) Scheme_Prim member;
/* The slot holds the object pointer itself. The value argument matters only where the runtime
   fills the table, so it is dropped here and an extension never has to resolve it. */
#define EXT_VALUE(n, member, value) Scheme_Object *member;
/* __typeof__ lets the list give a type in its abstract form. With int (*)(void) as the type, "int
   (*)(void) member" would not parse, but "__typeof__(int (*)(void)) member" declares the pointer
   as meant. */
#define EXT_ADDR(n, member, type, addr) __typeof__(type) member;
/* The type comes from the list and not from a prototype, and the function that fills the slot is
   ignored. The member can thus have a name that differs from the function behind it. */
#define EXT_OWN(n, name, type, function) __typeof__(type) name;
#include "io/extension_entries.h"
#undef EXT_FUNC
#undef EXT_NULL
#undef EXT_PRIM
#undef EXT_VALUE
#undef EXT_ADDR
#undef EXT_OWN
} Scheme_Extension_Table;

#ifdef __cplusplus
/* The keyword differs between the languages: static_assert belongs to C++, _Static_assert to C.
   One wrapper lets the slot checks below compile in an extension written in either. */
#define EXTENSION_STATIC_ASSERT(c, m) static_assert(c, m)
#else
#define EXTENSION_STATIC_ASSERT(c, m) _Static_assert(c, m)
#endif

/* Every slot sits at the position its line names. */
#define EXT_CHECK(n, member) \
  EXTENSION_STATIC_ASSERT(offsetof(Scheme_Extension_Table, member) == (n) * sizeof(void *), "slot " #n);
/* Slot 10, for example, must lie at byte 40 with 4-byte pointers and at byte 80 with 8-byte ones.
   A line that is left out, doubled or out of order in the list, or a member wider than a pointer,
   moves the members after it, and the build stops at the first slot that no longer fits its
   number. */
#define EXT_FUNC(n, name) EXT_CHECK(n, name)
#define EXT_NULL(n, name) EXT_CHECK(n, name)
/* The check goes by the member name, since offsetof needs a member of the struct; the primitive's
   Scheme name is not an identifier the compiler could look up. */
#define EXT_PRIM(n, member, prim) EXT_CHECK(n, member)
#define EXT_VALUE(n, member, value) EXT_CHECK(n, member)
#define EXT_ADDR(n, member, type, addr) EXT_CHECK(n, member)
/* These checks also have to run before the macros below exist. Afterwards the name handed to
   offsetof would expand to an expression on the table variable and no longer be a plain member
   name. */
#define EXT_OWN(n, name, type, function) EXT_CHECK(n, name)
#include "io/extension_entries.h"
#undef EXT_FUNC
#undef EXT_NULL
#undef EXT_PRIM
#undef EXT_VALUE
#undef EXT_ADDR
#undef EXT_OWN
#undef EXT_CHECK
/* The offset checks cannot notice a line lost at the very end of the list, as no later member
   would move; the total size does. It comes to 1256 bytes with 4-byte pointers and 2512 with
   8-byte ones. The number must match SCHEME_EXTENSION_TABLE_SIZE in io/extension.h, by which the
   runtime allocates the table, so the two are changed together. */
EXTENSION_STATIC_ASSERT(sizeof(Scheme_Extension_Table) == 314 * sizeof(void *), "314 slots");

/* Every macro below reads through this variable, so runtime names work only after
   scheme_initialize_internal has stored the table. DllMain and the constructors of static C++
   objects run inside LoadLibrary, before that call, and must not use them. The name is the same in
   each extension, but each module defines its own variable. */
extern Scheme_Extension_Table *scheme_extension_table;

#ifdef __cplusplus
}
#endif

/* From here on the runtime's names mean the table's slots. */

/* Functions. scheme_pair_car, scheme_pair_cdr and scheme_make_char stay the
   header macros (field access and the character table). */
#define scheme_init_stack_copy (scheme_extension_table->scheme_init_stack_copy)
/* The replacement contains the macro's own name. The preprocessor does not expand a macro again
   inside its own expansion, so the inner name stays a plain member name. The outer parentheses
   make the whole a single operand, which can be called, compared or passed on. */
#define scheme_save_c_stack (scheme_extension_table->scheme_save_c_stack)
/* A runtime header first included after this one would have its prototypes rewritten: a
   declaration of scheme_restore_c_stack would turn into one of a parenthesised table expression
   and fail to compile. Such headers have to be included before this one. */
#define scheme_restore_c_stack (scheme_extension_table->scheme_restore_c_stack)
#define scheme_discard_stack_copy (scheme_extension_table->scheme_discard_stack_copy)
#define scheme_setjmp (scheme_extension_table->scheme_setjmp)
/* Macros of the runtime headers are expanded where they are used, not where they are defined. One
   whose body names scheme_longjmp therefore reaches this slot in extension code, even though the
   header was read before this line. */
#define scheme_longjmp (scheme_extension_table->scheme_longjmp)
#define scheme_clear_escape (scheme_extension_table->scheme_clear_escape)
#define scheme_copy_parameterization (scheme_extension_table->scheme_copy_parameterization)
#define scheme_copy_current_parameterization (scheme_extension_table->scheme_copy_current_parameterization)
#define scheme_new_config_slot (scheme_extension_table->scheme_new_config_slot)
/* The runtime's own parameters show the pattern: a primitive passes its name, its parameter number
   wrapped by scheme_make_integer and its own argc and argv, and returns the result, as
   current-load-extension does. */
#define scheme_parameter_get_set (scheme_extension_table->scheme_parameter_get_set)
#define scheme_register_parameter (scheme_extension_table->scheme_register_parameter)
#define scheme_config_namespace (scheme_extension_table->scheme_config_namespace)
#define scheme_start_thread (scheme_extension_table->scheme_start_thread)
#define scheme_start_thread_with_custodian (scheme_extension_table->scheme_start_thread_with_custodian)
#define scheme_kill_thread (scheme_extension_table->scheme_kill_thread)
#define scheme_break_thread (scheme_extension_table->scheme_break_thread)
#define scheme_thread_block (scheme_extension_table->scheme_thread_block)
#define scheme_swap_thread (scheme_extension_table->scheme_swap_thread)
#define scheme_suspend_thread (scheme_extension_table->scheme_suspend_thread)
#define scheme_resume_thread (scheme_extension_table->scheme_resume_thread)
#define scheme_block_until (scheme_extension_table->scheme_block_until)
#define scheme_in_main_thread (scheme_extension_table->scheme_in_main_thread)
#define scheme_new_thread_local_index (scheme_extension_table->scheme_new_thread_local_index)
#define scheme_set_thread_local (scheme_extension_table->scheme_set_thread_local)
#define scheme_get_thread_local (scheme_extension_table->scheme_get_thread_local)
#define scheme_make_custodian (scheme_extension_table->scheme_make_custodian)
#define scheme_add_managed (scheme_extension_table->scheme_add_managed)
#define scheme_remove_managed (scheme_extension_table->scheme_remove_managed)
#define scheme_shutdown_custodian (scheme_extension_table->scheme_shutdown_custodian)
#define scheme_raise_error (scheme_extension_table->scheme_raise_error)
/* Control does not come back from this call; the loader relies on that after each of its checks.
   Whatever has to be released or restored must be dealt with before it. The two values after the
   exception code go with the exception, then come the format and its arguments, which must match
   in number and type: %E, for instance, is given an int error number. */
#define scheme_raise_exn (scheme_extension_table->scheme_raise_exn)
#define scheme_warning (scheme_extension_table->scheme_warning)
#define scheme_raise_wrong_count (scheme_extension_table->scheme_raise_wrong_count)
#define scheme_raise_case_lambda_wrong_count (scheme_extension_table->scheme_raise_case_lambda_wrong_count)
/* The number after the expected type is the position of the wrong argument, counted from 0,
   followed by the primitive's argc and argv. For a bad argv[0] the loader passes 0, argc, argv. */
#define scheme_raise_wrong_type (scheme_extension_table->scheme_raise_wrong_type)
#define scheme_raise_arg_mismatch (scheme_extension_table->scheme_raise_arg_mismatch)
#define scheme_raise_wrong_values (scheme_extension_table->scheme_raise_wrong_values)
#define scheme_raise_undefined (scheme_extension_table->scheme_raise_undefined)
#define scheme_dynamic_wind (scheme_extension_table->scheme_dynamic_wind)
#define scheme_make_type (scheme_extension_table->scheme_make_type)
#define scheme_install_type_reader (scheme_extension_table->scheme_install_type_reader)
#define scheme_install_type_writer (scheme_extension_table->scheme_install_type_writer)
/* Used without a call, the name is the function pointer in the slot and can be handed on as a
   callback. Writing &scheme_eval gives the address of the slot instead, one level of indirection
   too many for code that wants the function. */
#define scheme_eval (scheme_extension_table->scheme_eval)
#define scheme_eval_multi (scheme_extension_table->scheme_eval_multi)
#define scheme_eval_compiled (scheme_extension_table->scheme_eval_compiled)
#define scheme_eval_compiled_multi (scheme_extension_table->scheme_eval_compiled_multi)
#define scheme_eval_compiled_direct (scheme_extension_table->scheme_eval_compiled_direct)
#define scheme_eval_compiled_multi_direct (scheme_extension_table->scheme_eval_compiled_multi_direct)
/* The macros replace the name wherever it stands as an identifier. A local variable, parameter or
   struct member of an extension that is called scheme_apply would be rewritten as well and fail to
   compile, so none of the names in this list can be reused. */
#define scheme_apply (scheme_extension_table->scheme_apply)
#define scheme_apply_multi (scheme_extension_table->scheme_apply_multi)
#define scheme_apply_barrier (scheme_extension_table->scheme_apply_barrier)
#define scheme_apply_multi_barrier (scheme_extension_table->scheme_apply_multi_barrier)
#define scheme_apply_to_list (scheme_extension_table->scheme_apply_to_list)
#define scheme_eval_string (scheme_extension_table->scheme_eval_string)
#define scheme_eval_string_multi (scheme_extension_table->scheme_eval_string_multi)
#define scheme_eval_string_all (scheme_extension_table->scheme_eval_string_all)
#define scheme_call_closed_primitive (scheme_extension_table->scheme_call_closed_primitive)
#define scheme_call_closed_primitive_multi (scheme_extension_table->scheme_call_closed_primitive_multi)
#define scheme_call_closed_primitive_checked (scheme_extension_table->scheme_call_closed_primitive_checked)
#define scheme_call_closed_primitive_checked_multi (scheme_extension_table->scheme_call_closed_primitive_checked_multi)
#define scheme_values (scheme_extension_table->scheme_values)
#define scheme_check_single_value (scheme_extension_table->scheme_check_single_value)
#define scheme_tail_apply (scheme_extension_table->scheme_tail_apply)
#define scheme_tail_apply_no_copy (scheme_extension_table->scheme_tail_apply_no_copy)
#define scheme_tail_apply_to_list (scheme_extension_table->scheme_tail_apply_to_list)
#define scheme_tail_eval (scheme_extension_table->scheme_tail_eval)
#define scheme_set_tail_buffer_size (scheme_extension_table->scheme_set_tail_buffer_size)
/* The loader already passes the result of scheme_initialize or scheme_reload through this
   function, so an entry need not do so for the value it returns. */
#define scheme_resolve_pending_result (scheme_extension_table->scheme_resolve_pending_result)
#define scheme_set_continuation_mark (scheme_extension_table->scheme_set_continuation_mark)
#define scheme_push_continuation_frame (scheme_extension_table->scheme_push_continuation_frame)
#define scheme_pop_continuation_frame (scheme_extension_table->scheme_pop_continuation_frame)
#define scheme_decrement_mark_depth (scheme_extension_table->scheme_decrement_mark_depth)
#define scheme_increment_mark_depth (scheme_extension_table->scheme_increment_mark_depth)
#define scheme_current_continuation_marks (scheme_extension_table->scheme_current_continuation_marks)
#define scheme_eval_loop (scheme_extension_table->scheme_eval_loop)
/* Going through the slot means that an extension allocates from the runtime's collector and does
   not bring its own. Objects made on either side are therefore managed by the same heap. */
#define GC_alloc (scheme_extension_table->GC_alloc)
/* The collector does not scan such a block, so a pointer stored in it does not keep its target
   alive. It suits text, numbers and addresses outside the heap, such as the module entries in the
   loader's records. */
#define GC_alloc_ptrfree (scheme_extension_table->GC_alloc_ptrfree)
#define GC_alloc_stubborn (scheme_extension_table->GC_alloc_stubborn)
#define GC_alloc_uncollectable (scheme_extension_table->GC_alloc_uncollectable)
#define scheme_malloc_eternal (scheme_extension_table->scheme_malloc_eternal)
#define scheme_end_stubborn_change (scheme_extension_table->scheme_end_stubborn_change)
#define scheme_checked_malloc (scheme_extension_table->scheme_checked_malloc)
/* The loader uses this to keep the version text of a module it is about to free, as a literal in a
   DLL goes away with the DLL. The same holds for other text that must outlive its module. */
#define scheme_strdup (scheme_extension_table->scheme_strdup)
#define scheme_strdup_eternal (scheme_extension_table->scheme_strdup_eternal)
#define scheme_malloc_or_raise (scheme_extension_table->scheme_malloc_or_raise)
#define scheme_weak_reference (scheme_extension_table->scheme_weak_reference)
#define scheme_weak_reference_indirect (scheme_extension_table->scheme_weak_reference_indirect)
#define scheme_unweak_reference (scheme_extension_table->scheme_unweak_reference)
#define scheme_add_finalizer (scheme_extension_table->scheme_add_finalizer)
#define scheme_add_finalizer_once (scheme_extension_table->scheme_add_finalizer_once)
#define scheme_add_will_finalizer (scheme_extension_table->scheme_add_will_finalizer)
#define scheme_add_will_finalizer_once (scheme_extension_table->scheme_add_will_finalizer_once)
#define scheme_set_finalizer (scheme_extension_table->scheme_set_finalizer)
#define scheme_remove_all_finalization (scheme_extension_table->scheme_remove_all_finalization)
#define scheme_keep_alive (scheme_extension_table->scheme_keep_alive)
#define scheme_release_keep_alive (scheme_extension_table->scheme_release_keep_alive)
#define scheme_collect_garbage (scheme_extension_table->scheme_collect_garbage)
/* The kind of key is chosen here and holds for the whole table: the loader makes one table with
   SCHEME_hash_string for path text and one with SCHEME_hash_ptr for entry addresses. */
#define scheme_make_hash_table (scheme_extension_table->scheme_make_hash_table)
/* The key parameter is a const char pointer for either kind of table, so a key that is an address
   is cast to it, as the loader does with the init entry. For a text key the loader adds a copy of
   its own, not the caller's buffer. */
#define scheme_add_to_table (scheme_extension_table->scheme_add_to_table)
#define scheme_change_in_table (scheme_extension_table->scheme_change_in_table)
/* The loader takes a null result to mean that the key is absent. A null stored as a value could
   not be told apart from that, so values should be non-null. */
#define scheme_lookup_in_table (scheme_extension_table->scheme_lookup_in_table)
#define scheme_bucket_from_table (scheme_extension_table->scheme_bucket_from_table)
#define scheme_make_primitive (scheme_extension_table->scheme_make_primitive)
#define scheme_make_collected_primitive (scheme_extension_table->scheme_make_collected_primitive)
#define scheme_make_closed_primitive (scheme_extension_table->scheme_make_closed_primitive)
/* A primitive made here refers to code inside the extension's module, so that module has to stay
   loaded while the primitive can be called. The loader frees a module only when it refuses it, and
   it runs scheme_initialize after those checks. */
#define scheme_make_primitive_with_arity (scheme_extension_table->scheme_make_primitive_with_arity)
#define scheme_make_folding_primitive (scheme_extension_table->scheme_make_folding_primitive)
#define scheme_make_collected_primitive_with_arity (scheme_extension_table->scheme_make_collected_primitive_with_arity)
#define scheme_make_closed_primitive_with_arity (scheme_extension_table->scheme_make_closed_primitive_with_arity)
#define scheme_make_folding_closed_primitive (scheme_extension_table->scheme_make_folding_closed_primitive)
#define scheme_make_closure_form (scheme_extension_table->scheme_make_closure_form)
#define scheme_make_pair (scheme_extension_table->scheme_make_pair)
#define scheme_make_string (scheme_extension_table->scheme_make_string)
#define scheme_make_counted_string (scheme_extension_table->scheme_make_counted_string)
#define scheme_make_string_general (scheme_extension_table->scheme_make_string_general)
#define scheme_make_immutable_counted_string (scheme_extension_table->scheme_make_immutable_counted_string)
#define scheme_make_string_no_copy (scheme_extension_table->scheme_make_string_no_copy)
#define scheme_alloc_string (scheme_extension_table->scheme_alloc_string)
#define scheme_append_string (scheme_extension_table->scheme_append_string)
#define scheme_make_vector (scheme_extension_table->scheme_make_vector)
#define scheme_make_integer_value (scheme_extension_table->scheme_make_integer_value)
#define scheme_make_integer_value_from_unsigned (scheme_extension_table->scheme_make_integer_value_from_unsigned)
#define scheme_make_double (scheme_extension_table->scheme_make_double)
#define scheme_make_promise_from_expr (scheme_extension_table->scheme_make_promise_from_expr)
#define scheme_make_promise (scheme_extension_table->scheme_make_promise)
#define scheme_make_semaphore (scheme_extension_table->scheme_make_semaphore)
#define scheme_post_semaphore (scheme_extension_table->scheme_post_semaphore)
#define scheme_wait_semaphore (scheme_extension_table->scheme_wait_semaphore)
#define scheme_get_int_val (scheme_extension_table->scheme_get_int_val)
#define scheme_get_unsigned_int_val (scheme_extension_table->scheme_get_unsigned_int_val)
#define scheme_real_to_double (scheme_extension_table->scheme_real_to_double)
#define scheme_get_procedure_name (scheme_extension_table->scheme_get_procedure_name)
#define scheme_make_bignum (scheme_extension_table->scheme_make_bignum)
#define scheme_make_bignum_from_unsigned (scheme_extension_table->scheme_make_bignum_from_unsigned)
#define scheme_bignum_to_double (scheme_extension_table->scheme_bignum_to_double)
#define scheme_bignum_from_double (scheme_extension_table->scheme_bignum_from_double)
#define scheme_bignum_to_string (scheme_extension_table->scheme_bignum_to_string)
#define scheme_read_bignum (scheme_extension_table->scheme_read_bignum)
#define scheme_bignum_normalize (scheme_extension_table->scheme_bignum_normalize)
#define scheme_double_to_int (scheme_extension_table->scheme_double_to_int)
#define scheme_make_rational (scheme_extension_table->scheme_make_rational)
#define scheme_rational_to_double (scheme_extension_table->scheme_rational_to_double)
#define scheme_rational_from_double (scheme_extension_table->scheme_rational_from_double)
#define scheme_rational_normalize (scheme_extension_table->scheme_rational_normalize)
#define scheme_rational_numerator (scheme_extension_table->scheme_rational_numerator)
#define scheme_rational_denominator (scheme_extension_table->scheme_rational_denominator)
#define scheme_make_complex (scheme_extension_table->scheme_make_complex)
#define scheme_complex_normalize (scheme_extension_table->scheme_complex_normalize)
#define scheme_complex_real_part (scheme_extension_table->scheme_complex_real_part)
#define scheme_complex_imaginary_part (scheme_extension_table->scheme_complex_imaginary_part)
#define scheme_is_exact (scheme_extension_table->scheme_is_exact)
#define scheme_is_inexact (scheme_extension_table->scheme_is_inexact)
#define scheme_expand_once (scheme_extension_table->scheme_expand_once)
#define scheme_compile (scheme_extension_table->scheme_compile)
#define scheme_make_promise_from_code (scheme_extension_table->scheme_make_promise_from_code)
#define scheme_read (scheme_extension_table->scheme_read)
#define scheme_write (scheme_extension_table->scheme_write)
#define scheme_display (scheme_extension_table->scheme_display)
#define scheme_write_limited (scheme_extension_table->scheme_write_limited)
#define scheme_display_limited (scheme_extension_table->scheme_display_limited)
#define scheme_write_string (scheme_extension_table->scheme_write_string)
#define scheme_write_port_string (scheme_extension_table->scheme_write_port_string)
#define scheme_write_to_string (scheme_extension_table->scheme_write_to_string)
#define scheme_display_to_string (scheme_extension_table->scheme_display_to_string)
#define scheme_write_to_string_limited (scheme_extension_table->scheme_write_to_string_limited)
#define scheme_display_to_string_limited (scheme_extension_table->scheme_display_to_string_limited)
#define scheme_debug_print (scheme_extension_table->scheme_debug_print)
#define scheme_flush_output_port (scheme_extension_table->scheme_flush_output_port)
#define scheme_format (scheme_extension_table->scheme_format)
/* The macros have no parameter list, so a call with a variable number of arguments passes through
   unchanged and is checked against the type of the member. */
#define scheme_printf (scheme_extension_table->scheme_printf)
#define scheme_get_port_char (scheme_extension_table->scheme_get_port_char)
#define scheme_peek_port_char (scheme_extension_table->scheme_peek_port_char)
#define scheme_unget_port_char (scheme_extension_table->scheme_unget_port_char)
#define scheme_char_ready (scheme_extension_table->scheme_char_ready)
#define scheme_port_has_no_peek (scheme_extension_table->scheme_port_has_no_peek)
#define scheme_port_needs_wakeup (scheme_extension_table->scheme_port_needs_wakeup)
#define scheme_get_port_chars (scheme_extension_table->scheme_get_port_chars)
#define scheme_input_port_position (scheme_extension_table->scheme_input_port_position)
#define scheme_output_port_position (scheme_extension_table->scheme_output_port_position)
#define scheme_input_port_line (scheme_extension_table->scheme_input_port_line)
#define scheme_count_port_lines (scheme_extension_table->scheme_count_port_lines)
#define scheme_close_input_port (scheme_extension_table->scheme_close_input_port)
#define scheme_close_output_port (scheme_extension_table->scheme_close_output_port)
#define scheme_input_port_is_file_or_string (scheme_extension_table->scheme_input_port_is_file_or_string)
#define scheme_make_port_type (scheme_extension_table->scheme_make_port_type)
#define scheme_make_input_port (scheme_extension_table->scheme_make_input_port)
#define scheme_make_output_port (scheme_extension_table->scheme_make_output_port)
#define scheme_make_file_input_port (scheme_extension_table->scheme_make_file_input_port)
#define scheme_make_named_file_input_port (scheme_extension_table->scheme_make_named_file_input_port)
#define scheme_make_file_output_port (scheme_extension_table->scheme_make_file_output_port)
#define scheme_make_string_input_port (scheme_extension_table->scheme_make_string_input_port)
#define scheme_make_sized_string_input_port (scheme_extension_table->scheme_make_sized_string_input_port)
#define scheme_make_string_output_port (scheme_extension_table->scheme_make_string_output_port)
#define scheme_get_string_output (scheme_extension_table->scheme_get_string_output)
#define scheme_get_sized_string_output (scheme_extension_table->scheme_get_sized_string_output)
#define scheme_make_pipe (scheme_extension_table->scheme_make_pipe)
#define scheme_make_pipe_with_limit (scheme_extension_table->scheme_make_pipe_with_limit)
#define scheme_file_exists (scheme_extension_table->scheme_file_exists)
#define scheme_directory_exists (scheme_extension_table->scheme_directory_exists)
/* The loader passes the text, its length, a name for error messages and null as the last argument,
   and uses the result as a C string path. */
#define scheme_expand_filename (scheme_extension_table->scheme_expand_filename)
#define scheme_getcwd (scheme_extension_table->scheme_getcwd)
#define scheme_setcwd (scheme_extension_table->scheme_setcwd)
#define scheme_get_current_drive (scheme_extension_table->scheme_get_current_drive)
#define scheme_split_pathname (scheme_extension_table->scheme_split_pathname)
#define scheme_build_path (scheme_extension_table->scheme_build_path)
#define scheme_alloc_fd_sets (scheme_extension_table->scheme_alloc_fd_sets)
#define scheme_init_fd_sets (scheme_extension_table->scheme_init_fd_sets)
#define scheme_get_fd_set (scheme_extension_table->scheme_get_fd_set)
#define scheme_fd_set_zero (scheme_extension_table->scheme_fd_set_zero)
#define scheme_fd_set_add (scheme_extension_table->scheme_fd_set_add)
#define scheme_fd_set_remove (scheme_extension_table->scheme_fd_set_remove)
#define scheme_fd_set_contains (scheme_extension_table->scheme_fd_set_contains)
#define scheme_fd_set_add_handle (scheme_extension_table->scheme_fd_set_add_handle)
#define scheme_fd_set_add_wake_mask (scheme_extension_table->scheme_fd_set_add_wake_mask)
#define scheme_in_avail_read (scheme_extension_table->scheme_in_avail_read)
#define scheme_add_namespace_option (scheme_extension_table->scheme_add_namespace_option)
/* scheme_add_primitives, with which the runtime registers whole arrays, has no macro here, so an
   extension adds its globals one at a time. Both entries get the namespace that is current at the
   load. A later load into another namespace runs only scheme_reload, which therefore has to add
   the definitions again if they are wanted there. */
#define scheme_add_global (scheme_extension_table->scheme_add_global)
#define scheme_add_global_constant (scheme_extension_table->scheme_add_global_constant)
#define scheme_add_global_keyword (scheme_extension_table->scheme_add_global_keyword)
#define scheme_remove_global (scheme_extension_table->scheme_remove_global)
#define scheme_remove_global_constant (scheme_extension_table->scheme_remove_global_constant)
#define scheme_add_global_symbol (scheme_extension_table->scheme_add_global_symbol)
#define scheme_remove_global_symbol (scheme_extension_table->scheme_remove_global_symbol)
#define scheme_add_global_constant_symbol (scheme_extension_table->scheme_add_global_constant_symbol)
#define scheme_set_keyword (scheme_extension_table->scheme_set_keyword)
#define scheme_make_value_cell (scheme_extension_table->scheme_make_value_cell)
/* The result is null when the symbol has no value in the namespace, so it is tested before use.
   The runtime finds the built-in primitives under their names with "#%" in front. */
#define scheme_lookup_global (scheme_extension_table->scheme_lookup_global)
#define scheme_global_bucket (scheme_extension_table->scheme_global_bucket)
#define scheme_set_global_bucket (scheme_extension_table->scheme_set_global_bucket)
#define scheme_intern_symbol (scheme_extension_table->scheme_intern_symbol)
#define scheme_intern_exact_symbol (scheme_extension_table->scheme_intern_exact_symbol)
#define scheme_make_uninterned_symbol (scheme_extension_table->scheme_make_uninterned_symbol)
#define scheme_make_counted_uninterned_symbol (scheme_extension_table->scheme_make_counted_uninterned_symbol)
#define scheme_symbol_name (scheme_extension_table->scheme_symbol_name)
#define scheme_symbol_text_for_output (scheme_extension_table->scheme_symbol_text_for_output)
#define scheme_copy_symbol_name (scheme_extension_table->scheme_copy_symbol_name)
#define scheme_make_struct_values (scheme_extension_table->scheme_make_struct_values)
#define scheme_make_struct_names (scheme_extension_table->scheme_make_struct_names)
#define scheme_make_struct_type (scheme_extension_table->scheme_make_struct_type)
#define scheme_make_struct_instance (scheme_extension_table->scheme_make_struct_instance)
#define scheme_is_struct_instance (scheme_extension_table->scheme_is_struct_instance)
#define scheme_struct_ref (scheme_extension_table->scheme_struct_ref)
#define scheme_struct_set (scheme_extension_table->scheme_struct_set)
#define scheme_is_subclass (scheme_extension_table->scheme_is_subclass)
#define scheme_is_implementation (scheme_extension_table->scheme_is_implementation)
#define scheme_is_interface_extension (scheme_extension_table->scheme_is_interface_extension)
#define scheme_is_a (scheme_extension_table->scheme_is_a)
#define scheme_get_class_name (scheme_extension_table->scheme_get_class_name)
#define scheme_get_interface_name (scheme_extension_table->scheme_get_interface_name)
#define scheme_make_object (scheme_extension_table->scheme_make_object)
#define scheme_make_prim_object (scheme_extension_table->scheme_make_prim_object)
#define scheme_find_ivar (scheme_extension_table->scheme_find_ivar)
#define scheme_add_prim_method_any_arity (scheme_extension_table->scheme_add_prim_method_any_arity)
#define scheme_finish_prim_class (scheme_extension_table->scheme_finish_prim_class)
#define scheme_set_class_interface_name (scheme_extension_table->scheme_set_class_interface_name)
#define scheme_make_class_template (scheme_extension_table->scheme_make_class_template)
#define scheme_create_class_from_template (scheme_extension_table->scheme_create_class_from_template)
#define scheme_make_interface_template (scheme_extension_table->scheme_make_interface_template)
#define scheme_create_interface_from_template (scheme_extension_table->scheme_create_interface_from_template)
#define scheme_apply_generic_data (scheme_extension_table->scheme_apply_generic_data)
#define scheme_make_generic_data (scheme_extension_table->scheme_make_generic_data)
#define scheme_invoke_unit (scheme_extension_table->scheme_invoke_unit)
#define scheme_make_compound_unit (scheme_extension_table->scheme_make_compound_unit)
#define scheme_link_compound_unit (scheme_extension_table->scheme_link_compound_unit)
#define scheme_get_unit_name (scheme_extension_table->scheme_get_unit_name)
#define scheme_eq (scheme_extension_table->scheme_eq)
#define scheme_eqv (scheme_extension_table->scheme_eqv)
#define scheme_equal (scheme_extension_table->scheme_equal)
#define scheme_list_from_array (scheme_extension_table->scheme_list_from_array)
#define scheme_list_length (scheme_extension_table->scheme_list_length)
#define scheme_proper_list_length (scheme_extension_table->scheme_proper_list_length)
#define scheme_make_list_n (scheme_extension_table->scheme_make_list_n)
#define scheme_map_list (scheme_extension_table->scheme_map_list)
#define scheme_pair_cadr (scheme_extension_table->scheme_pair_cadr)
#define scheme_pair_caddr (scheme_extension_table->scheme_pair_caddr)
#define scheme_vector_to_list (scheme_extension_table->scheme_vector_to_list)
#define scheme_list_to_vector (scheme_extension_table->scheme_list_to_vector)
#define scheme_append_lists (scheme_extension_table->scheme_append_lists)
#define scheme_make_box (scheme_extension_table->scheme_make_box)
#define scheme_unbox (scheme_extension_table->scheme_unbox)
#define scheme_set_box (scheme_extension_table->scheme_set_box)
#define scheme_make_weak_box (scheme_extension_table->scheme_make_weak_box)
#define scheme_load (scheme_extension_table->scheme_load)
/* The file name is turned into a Scheme string and goes through load-extension, and so through the
   handler parameter. An extension may call this from its own entry: it is already on record by
   then, so loading itself again leads to scheme_reload. */
#define scheme_load_extension (scheme_extension_table->scheme_load_extension)
/* Works as soon as the table variable is set, thus even in scheme_initialize_internal. If the
   loader then refuses the module, it drops the roots that lie within the module's image. */
#define scheme_register_extension_global (scheme_extension_table->scheme_register_extension_global)
#define scheme_get_milliseconds (scheme_extension_table->scheme_get_milliseconds)
#define scheme_get_process_milliseconds (scheme_extension_table->scheme_get_process_milliseconds)
#define scheme_read_eval_print_loop (scheme_extension_table->scheme_read_eval_print_loop)
#define scheme_banner (scheme_extension_table->scheme_banner)
/* Not a substitute for LUMEX_VERSION as the answer of scheme_initialize_internal. The constant is
   fixed when the extension is built and tells which headers, and so which slot layout, it was
   compiled with; an answer fetched from the running program would say nothing about that. */
#define scheme_version (scheme_extension_table->scheme_version)
#define scheme_check_procedure_arity (scheme_extension_table->scheme_check_procedure_arity)
#define scheme_value_to_error_string (scheme_extension_table->scheme_value_to_error_string)
#define scheme_make_args_string (scheme_extension_table->scheme_make_args_string)
/* The loader calls this itself before it runs either entry, so an extension need not do so on
   account of being loaded. */
#define scheme_disallow_image_save (scheme_extension_table->scheme_disallow_image_save)
#define scheme_system_library_subpath (scheme_extension_table->scheme_system_library_subpath)
#define scheme_extension_table_no_op (scheme_extension_table->scheme_extension_table_no_op)

/* Variables and constants. */
#define scheme_current_thread (*scheme_extension_table->current_thread_ptr)
/* The slot holds the address of the runtime's variable, and the macro dereferences it. Each use
   reads the present value, and an assignment changes the runtime's own variable. A copy kept in a
   local goes stale as soon as the runtime changes the counter. */
#define scheme_fuel_counter (*scheme_extension_table->fuel_counter_ptr)
/* There is no dereference here, unlike in the neighbouring lines: the member is already the
   character table and is indexed directly. */
#define scheme_char_constants (scheme_extension_table->char_constants)
/* The slot holds the object's address and the macro stands for the object, so &scheme_eof_rec
   gives back exactly the pointer in the slot. The extension has no constant of its own, and a
   comparison by address therefore agrees with the runtime's. */
#define scheme_eof_rec (*scheme_extension_table->eof_value)
#define scheme_null_rec (*scheme_extension_table->null_value)
#define scheme_true_rec (*scheme_extension_table->true_value)
#define scheme_false_rec (*scheme_extension_table->false_value)
#define scheme_void_rec (*scheme_extension_table->void_value)
#define scheme_undefined_rec (*scheme_extension_table->undefined_value)
/* A pointer value and not an object, hence no star: a result is compared with it directly by ==.
   The record constants above need an & for the same comparison. */
#define scheme_tail_call_waiting (scheme_extension_table->tail_call_waiting_value)
#define scheme_multiple_values (scheme_extension_table->multiple_values_value)

/* Slots that hold the functions of primitives. */
#define scheme_make_namespace (scheme_extension_table->scheme_make_namespace)
/* The slot holds the primitive's C function, which takes argc and argv and returns the result. A
   call goes straight to it, past the step that applies a Scheme procedure, so the caller itself
   must pass a number of arguments the function accepts. Test the slot for null first if the
   built-in namespace may lack the primitive. */
#define scheme_make_prim_class (scheme_extension_table->scheme_make_prim_class)
#define scheme_add_prim_method (scheme_extension_table->scheme_add_prim_method)

#endif
