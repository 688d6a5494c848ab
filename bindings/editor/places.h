/* Out-parameters of one precision seen as places of another, for the
   editor families whose native operations take float places while the
   vocabulary's boxes of reals hold doubles. A null place stays null; the
   values go back when the view ends. */
#ifndef BINDINGS_EDITOR_PLACES_H
#define BINDINGS_EDITOR_PLACES_H

namespace binding {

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

}  // namespace binding

#endif
