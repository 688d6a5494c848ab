/* The main thread record, the fuel counter and a scheduler that, with only
   one thread, refills the fuel and sleeps when asked. */
#include <string.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include "scheme.h"

Scheme_Thread *scheme_current_thread;
Scheme_Thread *scheme_main_thread;
Scheme_Object **scheme_current_runstack;
Scheme_Object **scheme_current_runstack_start;
long scheme_current_cont_mark_stack;
long scheme_current_cont_mark_pos;
long scheme_fuel_counter = SCHEME_QUANTUM;
int scheme_tail_buffer_size = 20;
int scheme_checking_ready;
int scheme_closing_by_custodian;

Scheme_Thread *scheme_make_thread(Scheme_Config *config, Scheme_Custodian *mgr) {
  (void)mgr;
  if (!scheme_main_thread) {
    REGISTER_SO(scheme_current_thread);
    REGISTER_SO(scheme_main_thread);
    REGISTER_SO(scheme_current_runstack);
    REGISTER_SO(scheme_current_runstack_start);
  }
  Scheme_Thread *p = MALLOC_ONE(Scheme_Thread);
  p->so.type = scheme_thread_type;
  p->quantum = SCHEME_QUANTUM;
  p->running = 1;
  p->ran_some = 1;
  p->tail_buffer = MALLOC_N(Scheme_Object *, scheme_tail_buffer_size);
  p->tail_buffer_size = scheme_tail_buffer_size;
  p->arg_buffer = MALLOC_N(Scheme_Object *, 1);
  p->arg_buffer_size = 1;
  p->runstack_size = SCHEME_STACK_SIZE;
  p->runstack_start = MALLOC_N(Scheme_Object *, SCHEME_STACK_SIZE);
  p->runstack = p->runstack_start + SCHEME_STACK_SIZE;
  p->cont_mark_pos = 1;
  volatile char here;
  p->stack_start = (void *)&here;
  scheme_current_thread = p;
  scheme_main_thread = p;
  scheme_current_runstack = p->runstack;
  scheme_current_runstack_start = p->runstack_start;
  scheme_current_cont_mark_pos = 1;
  scheme_current_cont_mark_stack = 0;
  p->config = config ? config : scheme_make_parameterization();
  return p;
}

void scheme_thread_block(float sleep_time) {
#ifdef _WIN32
  if (sleep_time > 0) Sleep((DWORD)(sleep_time * 1000));
#endif
  scheme_fuel_counter = scheme_current_thread ? scheme_current_thread->quantum : SCHEME_QUANTUM;
}

void scheme_out_of_fuel(void) {
  scheme_thread_block(0);
  scheme_current_thread->ran_some = 1;
}

int scheme_block_until(Scheme_Ready_Fun check, Scheme_Needs_Wakeup_Fun wakeup, Scheme_Object *blocker,
                       float seconds) {
  (void)wakeup;
  (void)seconds;
  int r;
  while (!(r = check(blocker))) scheme_thread_block(0.001f);
  scheme_current_thread->ran_some = 1;
  return r;
}

void scheme_set_tail_buffer_size(int n) {
  if (n <= scheme_tail_buffer_size) return;
  scheme_tail_buffer_size = n;
  Scheme_Thread *p = scheme_current_thread;
  if (p && p->tail_buffer_size < n) {
    p->tail_buffer = MALLOC_N(Scheme_Object *, n);
    p->tail_buffer_size = n;
  }
}

int scheme_break_enabled_check(void) {
  Scheme_Thread *p = scheme_current_thread;
  return !p->suspend_break && !p->exception_handler_state &&
         SCHEME_TRUEP(scheme_get_param(p->config, MZCONFIG_ENABLE_BREAK));
}

static Scheme_Object *namespace_p(int argc, Scheme_Object **argv) {
  return scheme_bool(SCHEME_HAS_TYPE(argv[0], scheme_namespace_type));
}

static Scheme_Object *current_namespace(int argc, Scheme_Object **argv) {
  return scheme_parameter_get_set("current-namespace", scheme_make_integer(MZCONFIG_ENV), argc, argv,
                                  SCHEME_PARAM_USE_CHECK, namespace_p, "namespace", 0);
}

void scheme_init_thread(Scheme_Env *env) {
  scheme_add_global_constant("current-namespace",
                             scheme_register_parameter(current_namespace, "current-namespace", MZCONFIG_ENV), env);
  scheme_add_global_constant("namespace?", scheme_make_folding_primitive(namespace_p, "namespace?", 1, 1, 1), env);
  scheme_init_parameters(env);
}

/* ---------------------------------------------- custodians, semaphores */

/* With a single thread and one custodian, a managed value needs no record
   beyond its registration. */
struct Scheme_Custodian_Reference {
  Scheme_Object *o;
};

Scheme_Custodian_Reference *scheme_add_managed(Scheme_Custodian *m, Scheme_Object *o, Scheme_Close_Custodian_Client f,
                                               void *data, int must_close) {
  (void)m;
  (void)f;
  (void)data;
  (void)must_close;
  Scheme_Custodian_Reference *r = (Scheme_Custodian_Reference *)GC_alloc_ptrfree(sizeof(Scheme_Custodian_Reference));
  r->o = o;
  return r;
}

void scheme_remove_managed(Scheme_Custodian_Reference *mref, Scheme_Object *o) {
  (void)mref;
  (void)o;
}

typedef struct Semaphore {
  Scheme_Object so;
  volatile long value;
} Semaphore;

Scheme_Object *scheme_make_semaphore(long count) {
  Semaphore *s = (Semaphore *)GC_alloc_ptrfree(sizeof(Semaphore));
  s->so.type = scheme_sema_type;
  s->value = count;
  return (Scheme_Object *)s;
}

void scheme_post_semaphore(Scheme_Object *o) { ((Semaphore *)o)->value++; }

int scheme_wait_semaphore(Scheme_Object *o, int mode) {
  Semaphore *s = (Semaphore *)o;
  while (s->value <= 0) {
    if (mode > 0) return 0;
    scheme_thread_block(0.001f);
  }
  s->value--;
  return 1;
}
