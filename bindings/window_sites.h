/* The override sites that every window class with peers shares: on-size
   (unguarded), and the guarded on-set-focus, on-kill-focus, on-drop-file,
   pre-on-event and pre-on-char. WindowPeer<F, Native> overrides them for
   family F; its Base is the native class whose operations run without a
   Scheme override. */
#ifndef BINDINGS_WINDOW_SITES_H
#define BINDINGS_WINDOW_SITES_H

#include "bindings/family.h"
#include "bindings/family_ref.h"
#include "toolkit/windows/event.h"
#include "toolkit/windows/window.h"

namespace binding {

using WindowRef = BIND_FAMILY_REF(window, nyWindow);
using MouseEventRef = BIND_FAMILY_REF(mouse_event, nyMouseEvent);
using KeyEventRef = BIND_FAMILY_REF(key_event, nyKeyEvent);

template <class F, class Native>
class WindowPeer : public Peer<Native> {
 public:
  using Peer<Native>::Peer;
  void OnSize(int width, int height) override {
    Override<F, "on-size", void(Int, Int)>::call(
        this, false, 0, [&] { Native::OnSize(width, height); }, (long)width, (long)height);
  }
  void OnSetFocus() override {
    Override<F, "on-set-focus", void()>::call(this, true, 0, [&] { Native::OnSetFocus(); });
  }
  void OnKillFocus() override {
    Override<F, "on-kill-focus", void()>::call(this, true, 0, [&] { Native::OnKillFocus(); });
  }
  void OnDropFile(char *path) override {
    Override<F, "on-drop-file", void(Path)>::call(
        this, true, 0, [&] { Native::OnDropFile(path); }, path);
  }
  int PreOnEvent(nyWindow *window, nyMouseEvent *event) override {
    return Override<F, "pre-on-event", Bool(Obj<WindowRef>, Obj<MouseEventRef>)>::call(
        this, true, 1, [&] { return Native::PreOnEvent(window, event); }, window, event);
  }
  int PreOnChar(nyWindow *window, nyKeyEvent *event) override {
    return Override<F, "pre-on-char", Bool(Obj<WindowRef>, Obj<KeyEventRef>)>::call(
        this, true, 1, [&] { return Native::PreOnChar(window, event); }, window, event);
  }
};

/* A constructor's width or height: 0 leaves the choice to the toolkit, as
   -1 does. */
inline int given_size(long n) { return n == 0 ? -1 : (int)n; }

/* The Scheme callback of a control or a menu, kept in its peer, and the
   native callback that applies it to the object and the event wrapped as
   control-event% (guarded). */
struct CallbackHolder {
  explicit CallbackHolder(Scheme_Object *p) : callback(p) {}
  virtual ~CallbackHolder() {}
  Scheme_Object *callback;
};

inline Scheme_Object *wrap_control_event(void *event) { return bind_control_event_wrap((nyEvent *)event); }

inline long callback_trampoline(nyWindowBase *window, nyEvent *event) {
  if (CallbackHolder *holder = dynamic_cast<CallbackHolder *>(window))
    bind_run_callback(holder->callback, window->wrapper, wrap_control_event, event);
  return 0;
}

/* A control's peer: the window sites and the callback, whose trampoline
   the native control gets only when a procedure was given. */
template <class F, class Native>
class ControlPeer : public WindowPeer<F, Native>, public CallbackHolder {
 public:
  template <class... A>
  ControlPeer(nyWindow *parent, Scheme_Object *proc, A... a)
      : WindowPeer<F, Native>(parent, proc ? callback_trampoline : nullptr, a...), CallbackHolder(proc) {}
};

/* The six rows of those methods, declared last by every such class: each
   a method primitive and an override site. */
template <class Native>
void on_drop_file_row(Native *w, bool nonvirtual, char *path) {
  nonvirtual ? w->Native::OnDropFile(path) : w->OnDropFile(path);
}
template <class Native>
int pre_on_event_row(Native *w, bool nonvirtual, nyWindow *t, nyMouseEvent *e) {
  return nonvirtual ? w->Native::PreOnEvent(t, e) : w->PreOnEvent(t, e);
}
template <class Native>
int pre_on_char_row(Native *w, bool nonvirtual, nyWindow *t, nyKeyEvent *e) {
  return nonvirtual ? w->Native::PreOnChar(t, e) : w->PreOnChar(t, e);
}
template <class Native>
void on_size_row(Native *w, bool nonvirtual, long width, long height) {
  nonvirtual ? w->Native::OnSize((int)width, (int)height) : w->OnSize((int)width, (int)height);
}
template <class Native>
void on_set_focus_row(Native *w, bool nonvirtual) {
  nonvirtual ? w->Native::OnSetFocus() : w->OnSetFocus();
}
template <class Native>
void on_kill_focus_row(Native *w, bool nonvirtual) {
  nonvirtual ? w->Native::OnKillFocus() : w->OnKillFocus();
}

#define BIND_WINDOW_SITE_ROWS(Native)                                                                      \
  binding::Site<"on-drop-file", void(binding::Path), binding::on_drop_file_row<Native>>,                   \
      binding::Site<"pre-on-event",                                                                        \
                    binding::Bool(binding::Obj<binding::WindowRef>, binding::Obj<binding::MouseEventRef>), \
                    binding::pre_on_event_row<Native>>,                                                    \
      binding::Site<"pre-on-char",                                                                         \
                    binding::Bool(binding::Obj<binding::WindowRef>, binding::Obj<binding::KeyEventRef>),   \
                    binding::pre_on_char_row<Native>>,                                                     \
      binding::Site<"on-size", void(binding::Int, binding::Int), binding::on_size_row<Native>>,            \
      binding::Site<"on-set-focus", void(), binding::on_set_focus_row<Native>>,                            \
      binding::Site<"on-kill-focus", void(), binding::on_kill_focus_row<Native>>

}  // namespace binding

#endif
