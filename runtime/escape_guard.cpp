/* Escape points around native work. */
#include "runtime/escape_guard.h"

namespace {

void apply_thunk(void *proc) { scheme_apply_multi((Scheme_Object *)proc, 0, nullptr); }

// Bundles both arguments, because run_guarded passes its work a single data pointer.
struct Eval_Job {
  const char *text;
  Scheme_Env *env;
};

void eval_job(void *data) {
  Eval_Job *job = (Eval_Job *)data;
  scheme_eval_string_all(job->text, job->env, 1);
}

}  // namespace

bool apply_guarded(Scheme_Object *proc) { return run_guarded(apply_thunk, proc); }

bool eval_guarded(const char *text, Scheme_Env *env) {
  // The job can live in this frame because the guarded call ends before the frame does.
  Eval_Job job = {text, env};
  return run_guarded(eval_job, &job);
}
