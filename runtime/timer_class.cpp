/* timer%: a timer of the eventspace current when it was made, whose
   notify is an override site. A direct subclass of object%; declared here,
   beside the runtime's timers. */
#include "runtime/timer_class.h"

#include "bindings/family.h"
#include "runtime/eventspace.h"
#include "runtime/tolvin_timer.h"

namespace {

struct timer_family;

class TolvinTimerPeer : public binding::Peer<TolvinTimer> {
 public:
  void Notify() override;
};

struct timer_family : binding::Family<timer_family, TolvinTimer> {
  static constexpr const char *name = "timer%";
  static constexpr const char *super = "object%";
  static constexpr int method_count = 4;
  static void before_construct(const char *where) { require_current_eventspace(where); }
  using constructor =
      binding::Constructor<binding::Case<"">::make<[] { return (TolvinTimer *)new TolvinTimerPeer(); }>>;
  using methods =
      binding::Methods<binding::Method<"stop", void(), [](TolvinTimer *t) { t->Stop(); }>,
                       binding::Method<"start", void(binding::IntIn<0, 1000000000>, binding::Opt<binding::Bool, 0>),
                                       [](TolvinTimer *t, long ms, int once) { t->Start((int)ms, once); }>,
                       binding::Site<"notify", void(), BIND_VIRTUAL(TolvinTimer, Notify)>,
                       binding::Method<"interval", binding::Int(), [](TolvinTimer *t) { return (long)t->Interval(); }>>;
};

void TolvinTimerPeer::Notify() {
  binding::Override<timer_family, "notify", void()>::call(this, false, 0, [&] { TolvinTimer::Notify(); });
}

}  // namespace

void bind_timer_setup(InstallTable *table) { timer_family::setup(table); }
