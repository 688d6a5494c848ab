/* Eventspace records, their per-eventspace services and handler threads. */
#include "runtime/eventspace.h"

#include "editor/snip_class_list.h"
#include "runtime/callback_queue.h"
#include "runtime/dispatch.h"
#include "runtime/runtime_state.h"
#include "runtime/startup.h"
#include "runtime/tolvin_timer.h"
#include "runtime/toolkit_bridge.h"
#include "toolkit/draw/child_list.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/window_base.h"


/* What the eventspace's custodian manages (pointer-free): a late weak
   reference to the eventspace, so the custodian does not keep it alive. */
struct CustodianBox {
  // The object header comes first so that the box can be passed as a Scheme_Object and cast back
  // in shutdown_eventspace.
  Scheme_Object so;
  Eventspace *eventspace;
};

namespace {

void finalize_window_holder(void *obj, void *) {
  WindowHolder *holder = (WindowHolder *)obj;
  WindowListLink *link = holder->link;
  // The link is null when init_eventspace never completed the record, or when this finalizer has
  // already run.
  if (!link) return;
  // A link without a predecessor is expected to be the chain's head, so the head moves on to its
  // successor. With chain A, B, C, removing B joins A and C, while removing A makes B the head.
  if (link->prev)
    link->prev->next = link->next;
  else if (runtime_state().window_list_chain == link)
    runtime_state().window_list_chain = link->next;
  if (link->next) link->next->prev = link->prev;
  link->next = link->prev = nullptr;
  holder->link = nullptr;
  int position = 0;
  while (nyChildNode *node = link->windows->Next(&position))
    if (void *window = node->Data()) delete (nyCollectable *)window;
}

// Makes a bare record. Its window list is usable at once, but the holder gets its link, and
// thereby its finalizer's work, in init_eventspace.
Eventspace *alloc_eventspace() {
  Eventspace *es = (Eventspace *)GC_native_new(sizeof(Eventspace));
  es->so.type = runtime_state().eventspace_type;
  es->top_level_windows = new nyChildList;
  es->holder = (WindowHolder *)GC_native_new(sizeof(WindowHolder));
  return es;
}

/* The window's Scheme wrapper, if any, reports the shutdown from now on. */
void shut_down_window_wrapper(nyWindowBase *window, void *) {
  // Both directions are cut, so neither the wrapper nor the window can reach the other afterwards.
  // A second visit finds no wrapper and does nothing.
  if (Scheme_Class_Object *wrapper = window->wrapper) {
    wrapper->primflag = -2;
    wrapper->primdata = nullptr;
    window->wrapper = nullptr;
  }
}

void shutdown_eventspace(Scheme_Object *o, void *) {
  Eventspace *es = ((CustodianBox *)o)->eventspace;
  // The box's weak reference reads null once the eventspace has been collected, and then nothing
  // is left to shut down.
  if (!es) return;
  // Set before any window is hidden, so that require_current_eventspace already refuses this
  // eventspace while the rest of the shutdown runs.
  es->shutdown = 1;
  int position = 0;
  while (nyChildNode *node = es->top_level_windows->Next(&position)) {
    nyWindowBase *window = (nyWindowBase *)node->Data();
    if (!window) continue;
    // Wrappers are detached before the window is hidden, so hiding it no longer finds those that
    // this visit reached.
    window->ForEachChild(shut_down_window_wrapper, nullptr);
    if (window->IsShown()) window->Show(0);
  }
  stop_eventspace_timers(es);
  remove_eventspace_callbacks(es);
}

/* The eventspace's own snip-class and data-class lists, made with it (the
   main eventspace's on first use: its record comes before the editor). */
void make_class_lists(Eventspace *es) {
  // One test covers both lists, since they are assigned together.
  if (es->snip_classes) return;
  es->snip_classes = nyMakeTheSnipClassList();
  es->data_classes = nyMakeTheBufferDataClassList();
}

nySnipClassList *current_snip_classes() {
  Eventspace *es = get_current_eventspace();
  if (!es) return nullptr;
  make_class_lists(es);
  return (nySnipClassList *)es->snip_classes;
}

nyBufferDataClassList *current_data_classes() {
  Eventspace *es = get_current_eventspace();
  if (!es) return nullptr;
  make_class_lists(es);
  return (nyBufferDataClassList *)es->data_classes;
}

}  // namespace

void init_eventspace_module(void) {
  init_callback_queues();
  RuntimeState &state = runtime_state();
  state.current_eventspace_slot = scheme_new_config_slot();
  state.event_dispatch_handler_slot = scheme_new_config_slot();
  state.current_ps_setup_slot = scheme_new_config_slot();
  state.eventspace_type = scheme_make_type("<eventspace>");
  // The type has to exist by now, because alloc_eventspace stamps it into the record.
  state.main_eventspace = alloc_eventspace();
  // While this is set, eventspace_of answers the main eventspace for any window without a stored
  // one, and does not consult the thread's parameterization.
  state.startup_override = state.main_eventspace;
  nySetClassListSource(current_snip_classes, current_data_classes);
}

Eventspace *init_eventspace(Eventspace *es, Scheme_Config *config) {
  if (!es) es = alloc_eventspace();
  // Ready with no handler and not waiting is the state in which hand_over_event starts a new
  // thread for the first event.
  es->ready = 1;
  es->handler = nullptr;
  es->busy_count = 0;
  es->shutdown = 0;
  es->modal_window = nullptr;
  make_class_lists(es);
  WindowListLink *link = (WindowListLink *)GC_native_new(sizeof(WindowListLink));
  link->windows = es->top_level_windows;
  // The global chain reaches this link, so a traced pointer here would keep the eventspace alive
  // for good. The collector does not scan pointer-free memory, and the disappearing link sets the
  // cell to null when the eventspace goes.
  link->eventspace_cell = (Eventspace **)GC_alloc_ptrfree(sizeof(Eventspace *));
  *link->eventspace_cell = es;
  GC_general_register_disappearing_link((void **)link->eventspace_cell, es);
  WindowListLink *&chain = runtime_state().window_list_chain;
  link->next = chain;
  if (chain) chain->prev = link;
  chain = link;
  // From here on the holder's finalizer can find the link, take it off the chain and delete the
  // windows.
  es->holder->link = link;
  scheme_set_finalizer(es->holder, finalize_window_holder, nullptr, nullptr, nullptr);
  if (!config) {
    config = scheme_copy_current_parameterization();
    // The copy names this eventspace, so code running under it gets this record from
    // eventspace_of. A parameterization passed in is used unchanged.
    scheme_set_param(config, runtime_state().current_eventspace_slot, (Scheme_Object *)es);
  }
  es->parameterization = config;

  CustodianBox *box = (CustodianBox *)GC_alloc_ptrfree(sizeof(CustodianBox));
  box->so.type = scheme_unknown_external_type;
  box->so.keyex = 0;
  box->eventspace = es;
  // Makes the collector clear the pointer with the eventspace; shutdown_eventspace tests for that
  // null.
  scheme_weak_reference((void **)&box->eventspace);
  es->custodian_box = box;
  es->custodian_ref = scheme_add_managed(nullptr, (Scheme_Object *)box, shutdown_eventspace, nullptr, 0);
  return es;
}

Eventspace *make_eventspace(Scheme_Config *config) { return init_eventspace(nullptr, config); }

Eventspace *runtime::eventspace_of(nyWindowBase *window) {
  // The window's own eventspace wins, then the startup override, then the current thread's
  // parameterization.
  if (Eventspace *es = stored_eventspace(window)) return es;
  const RuntimeState &state = runtime_state();
  if (state.startup_override) return state.startup_override;
  Scheme_Thread *p = scheme_current_thread;
  // A slot index not below the configuration's keyex is not looked up; the answer is null.
  if (!p || !p->config || state.current_eventspace_slot >= (int)p->config->so.keyex) return nullptr;
  Scheme_Object *v = scheme_get_param(p->config, state.current_eventspace_slot);
  return v && EVENTSPACEP(v) ? (Eventspace *)v : nullptr;
}

// Answers null until the application object exists, even if startup_override is already set.
Eventspace *runtime::get_current_eventspace(void) { return nyTheApp ? eventspace_of(nullptr) : nullptr; }

Eventspace *require_current_eventspace(const char *who) {
  Eventspace *es = get_current_eventspace();
  // No current eventspace and one that is shut down raise the same error, so a caller that gets a
  // result has a live record.
  if (!es || es->shutdown) scheme_raise_error("%s: the current eventspace has been shutdown", who);
  return es;
}

int runtime::in_main_eventspace(void) { return get_current_eventspace() == runtime_state().main_eventspace; }
int is_eventspace_shutdown(Eventspace *es) { return es->shutdown; }

nyChildList *runtime::get_top_level_window_list(nyWindowBase *window) {
  Eventspace *es = runtime::eventspace_of(window);
  return es ? es->top_level_windows : nullptr;
}

nyWindowBase *runtime::get_modal_window(nyWindowBase *window) {
  Eventspace *es = runtime::eventspace_of(window);
  return es ? es->modal_window : nullptr;
}

void runtime::push_modal_window(nyWindowBase *window, nyWindowBase *dialog) {
  Eventspace *es = runtime::eventspace_of(window);
  // The dialog being displaced goes on the stack, to be restored by pop_modal_window. The first
  // dialog has nothing to save.
  if (es->modal_window) {
    ModalNode *n = (ModalNode *)GC_native_new(sizeof(ModalNode));
    n->window = es->modal_window;
    n->next = es->modal_stack;
    es->modal_stack = n;
  }
  es->modal_window = dialog;
}

void runtime::pop_modal_window(nyWindowBase *window, nyWindowBase *dialog) {
  Eventspace *es = runtime::eventspace_of(window);
  // Dialogs may close out of order. With C current over a stack of B, A, popping C leaves no
  // current dialog, so the loop takes B off the stack and makes it current, and A stays. Popping B
  // instead leaves C current and just removes B from the stack.
  if (es->modal_window == dialog) es->modal_window = nullptr;
  for (ModalNode **link = &es->modal_stack; *link;) {
    ModalNode *n = *link;
    if (n->window == dialog) {
      *link = n->next;
    } else if (!es->modal_window) {
      *link = n->next;
      es->modal_window = n->window;
    } else {
      link = &n->next;
    }
  }
}

int runtime::get_busy_count(void) {
  Eventspace *es = get_current_eventspace();
  return es ? es->busy_count : 0;
}

void runtime::set_busy_count(int n) {
  Eventspace *es = get_current_eventspace();
  if (es) es->busy_count = n;
}

/* ------------------------------------------------------ handler threads */

namespace {

void handler_thread_killed(void *data) { clear_handler_state((Eventspace *)data); }

}  // namespace

void clear_handler_state(Eventspace *es) {
  if (es->handler) {
    // The kill hook is taken off the thread before the record forgets it, so that thread no longer
    // refers to this eventspace.
    es->handler->on_kill = nullptr;
    es->handler->kill_data = nullptr;
  }
  es->handler = nullptr;
  es->ready = 0;
  es->waiting = 0;
  es->chosen_queue = 0;
  es->chosen_timer = nullptr;
  es->wait_predicate = nullptr;
  es->wait_data = nullptr;
  es->dispatch_pending = 0;
}

namespace {

void handler_body(Eventspace *es) {
  // Until the application has started, the thread runs the startup work in place of the event
  // loop.
  if (!runtime_state().app_started) {
    startup_thread_body(es);
    return;
  }
  // The thread was started because of an event already chosen for it, so that one runs before the
  // eventspace's own events are looked for.
  run_chosen_event(es);
  for (;;) {
    while (has_own_event(es)) {
      // Set again for each event, so that a configuration left on the thread by an earlier one
      // does not carry over.
      scheme_current_thread->config = es->parameterization;
      handle_one_event(es, nullptr, nullptr);
    }
    wait_for_event(es);
  }
}

Scheme_Object *handler_thread_body(void *data, int, Scheme_Object **) {
  Eventspace *es = (Eventspace *)data;
  Scheme_Thread *p = scheme_current_thread;
  p->config = es->parameterization;
  es->handler = p;
  p->on_kill = handler_thread_killed;
  p->kill_data = es;
  es->handler_suspended = 0;
  es->ready = 0;
  // An escape lands here and ends the thread. Unlike a kill, it leaves the eventspace ready, so
  // its next event starts a fresh handler.
  if (scheme_setjmp(&p->error_buf)) {
    es->ready = 1;
    es->handler = nullptr;
    scheme_current_thread->on_kill = nullptr;
    scheme_current_thread->kill_data = nullptr;
    return scheme_void;
  }
  handler_body(es);
  return scheme_void;
}

}  // namespace

void start_handler_thread(Eventspace *es, Scheme_Custodian *custodian) {
  Scheme_Object *body = scheme_make_closed_primitive_with_arity(handler_thread_body, es, "event-handler", 0, 0);
  scheme_start_thread_with_custodian(body, es->parameterization, custodian);
}

void hand_over_event(Eventspace *es) {
  // Cleared first, so that no second event is handed over before the handler has taken this one.
  es->ready = 0;
  // Clearing waiting tells the idle handler that an event was chosen for it. It is resumed only if
  // it suspended itself; otherwise it is blocked in a wait of its own.
  if (es->waiting) {
    if (es->handler_suspended) {
      es->handler_suspended = 0;
      scheme_resume_thread(es->handler);
    }
    es->waiting = 0;
    return;
  }
  // The new thread goes under the custodian of the eventspace's parameterization, not that of
  // whichever thread found the event.
  Scheme_Object *m = scheme_get_param(es->parameterization, MZCONFIG_MANAGER);
  start_handler_thread(es, SCHEME_CUSTODIANP(m) ? (Scheme_Custodian *)m : nullptr);
}

void wait_for_event(Eventspace *es) {
  es->ready = 1;
  es->waiting = 1;
  es->wait_predicate = nullptr;
  for (;;) {
    es->handler_suspended = 1;
    scheme_suspend_thread(scheme_current_thread);
    // hand_over_event clears waiting before this thread runs again, so a flag still set means the
    // wake-up brought no event.
    if (!es->waiting) break;
    /* resumed for another reason (a break): let it be taken */
    es->handler_suspended = 0;
    // The eventspace stops being ready and waiting while a break may be taken. If the break
    // escapes, handler_thread_body leaves waiting at 0, and the next event starts a thread instead
    // of trying to resume this one.
    es->ready = 0;
    es->waiting = 0;
    scheme_thread_block(0);
    es->ready = 1;
    es->waiting = 1;
  }
  run_chosen_event(es);
}
