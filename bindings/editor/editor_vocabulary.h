/* What the editor families share beyond the vocabulary of family.h: a
   string given whole (characters and length, for texts that may hold
   NULs), the symbol sets that several editor classes take, and the float
   places of the engine's out-parameters. */
#ifndef BINDINGS_EDITOR_EDITOR_VOCABULARY_H
#define BINDINGS_EDITOR_EDITOR_VOCABULARY_H

#include "bindings/classes.h"
#include "bindings/conversions.h"
#include "bindings/family.h"
#include "bindings/symbol_sets.h"

#include "editor/media_buffer.h"
#include "toolkit/draw/dc.h"

namespace binding {

struct WholeStr {
  using native = Scheme_Object *;
  static native in(Scheme_Object *v, const char *w) {
    bind_is_string(v, w);
    return v;
  }
  static bool is(Scheme_Object *v) { return bind_is_string(v, nullptr); }
};

/* Places of one precision seen as places of another, for N out-parameters
   at once (the boxes' doubles as the engine's floats, or back): null stays
   null; the values go back when the view ends. */
template <class From, class To, int N>
struct Places {
  From *from[N];
  To to[N];
  template <class... P>
  explicit Places(P *...p) : from{p...} {
    reload();
  }
  /* The places' current values, after native code wrote them directly. */
  void reload() {
    for (int i = 0; i < N; i++) to[i] = from[i] ? (To)*from[i] : To();
  }
  To *operator[](int i) { return from[i] ? &to[i] : nullptr; }
  ~Places() {
    for (int i = 0; i < N; i++)
      if (from[i]) *from[i] = (From)to[i];
  }
};

/* Rows spliced into one method table: Join<Rows<...>, Rows<...>>::type. */
template <class... R>
struct Rows {};
template <class... L>
struct Join;
template <class... A>
struct Join<Rows<A...>> {
  using type = Methods<A...>;
};
template <class... A, class... B, class... Rest>
struct Join<Rows<A...>, Rows<B...>, Rest...> : Join<Rows<A..., B...>, Rest...> {};

/* fn(float *, float *) over floats copied from the boxes' doubles (null
   stays null); the floats go back into the doubles afterwards. */
template <class Fn>
auto through_floats(double *x, double *y, Fn fn) {
  Places<double, float, 2> v(x, y);
  return fn(v[0], v[1]);
}

/* A drawing context that is not ok is refused before anything is drawn. */
inline void check_dc(nyDC *dc, const char *where) {
  if (!dc->IsOk()) scheme_raise_arg_mismatch(where, "bad device context: ", bind_dc_wrap(dc));
}

/* The editor's whole flattened text, NULs included. */
inline Scheme_Object *flattened_text(nyMediaBuffer *b) {
  int n = 0;
  char *text = b->GetFlattenedText(&n);
  return scheme_make_sized_string(text ? text : "", text ? n : 0, 1);
}

}  // namespace binding

/* Sets defined beside editor% (fileType in text%, editOp in snip%,
   bitmapType in bitmap%). */
extern BindSymbolSet file_type_set, edit_op_set, buffer_type_set, bitmap_type_set, caret_set, focus_set, bias_set,
    print_method_set, break_type_set;

#endif
