/* The declaration form of a binding class and its expansion into the
   class family: set-up, method primitives, constructor, type check, wrap,
   unwrap and override sites.

   A class is declared once, as a table a reviewer can hold beside the
   class's description: a struct deriving from binding::Family that names
   the Scheme class, its superclass, its method count, its constructor
   cases and its method rows; BIND_FAMILY_FUNCTIONS(stem, family) then
   defines bind_<stem>_setup, _wrap, _unwrap and _type_check. point% in
   font_color_point_classes.cpp is the smallest real one.

   Argument and result types come from one vocabulary (the structs below),
   each written once over the conversions of conversions.h: Int, NonNegInt,
   IntIn<lo, hi>, PlatformInt, IntOrSymbol<"end">, Real, NonNegReal,
   RealIn<lo, hi>, RealOrSymbol<"none">, Bool, Str, KeptStr, StrOrFalse,
   Path, PathOrFalse, Char, Any, Obj<family> and Obj<family, true> (or #f),
   Sym<set>, Callback, Opt<type, default> and BoxOf<type>.

   Rows: Method<name, signature, function> calls function(native, args...);
   Site<...> is a method that is also an override site (the function gets
   a flag: call the native base non-virtually, BIND_VIRTUAL); WithWhere<...>
   gives its function the where text first (hand-written rules); Overloaded
   holds MethodCase rows tried in order; Getter and Setter read and write a
   native field and check their own count. A row with special rules
   is a Method whose function is written by hand beside the declaration;
   one whose function makes its native call itself is of kind OWN_CALL_ROW
   (text% insert: no native-call record where the call cannot reach
   Scheme), and FieldRead<...> one whose function only reads the native
   object's fields (no record at all). */
#ifndef BINDINGS_FAMILY_H
#define BINDINGS_FAMILY_H

#include <stddef.h>

#include <algorithm>
#include <array>
#include <tuple>
#include <type_traits>
#include <utility>

#include "bindings/class_making.h"
#include "bindings/conversions.h"
#include "bindings/manifest.h"
#include "bindings/overrides.h"
#include "bindings/symbol_sets.h"
#include "bindings/wrapper.h"
#include "bindings/wrapper_makers.h"

namespace binding {

/* A text usable as a template argument. */
template <size_t N>
struct Text {
  char s[N];
  constexpr Text(const char (&a)[N]) {
    for (size_t i = 0; i < N; i++) s[i] = a[i];
  }
  constexpr bool empty() const { return N <= 1; }
};

/* A new text "a b c ..." on the C heap, never freed: each site makes its
   text once and keeps it in a static. */
const char *join_text(const char *a, const char *b, const char *c = "", const char *d = "", const char *e = "");

/* A text joined from parts by the compiler, so that reading it costs
   no test of a first use: fixed_text<parts>(), where parts is a constexpr
   array of the texts. */
constexpr size_t text_length(const char *s) {
  size_t n = 0;
  while (s[n]) n++;
  return n;
}

template <size_t K>
constexpr size_t joined_length(const std::array<const char *, K> &parts) {
  size_t n = 0;
  for (const char *p : parts) n += text_length(p);
  return n;
}

template <const auto &Parts>
struct FixedText {
  static constexpr std::array<char, joined_length(Parts) + 1> text = [] {
    std::array<char, joined_length(Parts) + 1> t{};
    size_t k = 0;
    for (const char *p : Parts)
      while (*p) t[k++] = *p++;
    return t;
  }();
};

template <const auto &Parts>
constexpr const char *fixed_text() {
  return FixedText<Parts>::text.data();
}

/* The class designation of where texts: the interface name for a class
   that exports one ("dc<%>"), else the class name. */
template <class F>
constexpr const char *designation() {
  if constexpr (F::interface_name != nullptr)
    return F::interface_name;
  else
    return F::name;
}

/* ------------------------------------------------------ the vocabulary */

/* Each type: `native`, what the native side gets; in(v, where); is(v), the
   silent test that chooses cases; out(n), for results and override
   arguments. */

struct Any {
  using native = Scheme_Object *;
  static native in(Scheme_Object *v, const char *) { return v; }
  static bool is(Scheme_Object *) { return true; }
  static Scheme_Object *out(native v) { return v; }
};

struct Int {
  using native = long;
  static native in(Scheme_Object *v, const char *w) { return bind_to_long(v, w); }
  static bool is(Scheme_Object *v) { return bind_is_integer(v); }
  static Scheme_Object *out(native n) { return scheme_make_integer(n); }
};

struct NonNegInt : Int {
  static native in(Scheme_Object *v, const char *w) { return bind_to_nonnegative_long(v, w); }
  static bool is(Scheme_Object *v) { return bind_to_nonnegative_long(v, nullptr) >= 0; }
};

template <long Lo, long Hi>
struct IntIn : Int {
  static native in(Scheme_Object *v, const char *w) { return bind_to_long_in_range(v, Lo, Hi, w); }
  static bool is(Scheme_Object *v) {
    if (!bind_is_integer(v)) return false;
    long n = bind_to_long(v, nullptr);
    return Lo <= n && n <= Hi;
  }
};

struct PlatformInt : Int {
  static native in(Scheme_Object *v, const char *w) { return bind_to_platform_long(v, w); }
};

/* The named symbol gives -1 (and comes back for negative results). */
template <Text Symbol>
struct IntOrSymbol : Int {
  static native in(Scheme_Object *v, const char *w) { return bind_to_long_or_symbol(v, Symbol.s, w); }
  static bool is(Scheme_Object *v) { return bind_is_nonnegative_integer_or_symbol(v, Symbol.s, nullptr); }
  static Scheme_Object *out(native n) { return n < 0 ? scheme_intern_symbol(Symbol.s) : scheme_make_integer(n); }
};

struct Real {
  using native = double;
  static native in(Scheme_Object *v, const char *w) { return bind_to_double(v, w); }
  static bool is(Scheme_Object *v) { return bind_is_real(v, nullptr); }
  static Scheme_Object *out(native d) { return scheme_make_double(d); }
};

struct NonNegReal : Real {
  static native in(Scheme_Object *v, const char *w) { return bind_to_nonnegative_double(v, w); }
  static bool is(Scheme_Object *v) { return bind_is_real(v, nullptr) && bind_to_double(v, nullptr) >= 0; }
};

template <double Lo, double Hi>
struct RealIn : Real {
  static native in(Scheme_Object *v, const char *w) { return bind_to_double_in_range(v, Lo, Hi, w); }
  static bool is(Scheme_Object *v) {
    if (!bind_is_real(v, nullptr)) return false;
    double d = bind_to_double(v, nullptr);
    return Lo <= d && d <= Hi;
  }
};

template <Text Symbol>
struct RealOrSymbol : Real {
  static native in(Scheme_Object *v, const char *w) { return bind_to_double_or_symbol(v, Symbol.s, w); }
  static bool is(Scheme_Object *v) { return bind_is_nonnegative_real_or_symbol(v, Symbol.s, nullptr); }
  static Scheme_Object *out(native d) { return bind_from_double_or_symbol(d, Symbol.s); }
};

struct Bool {
  using native = int;
  static native in(Scheme_Object *v, const char *w) { return bind_to_bool(v, w); }
  static bool is(Scheme_Object *) { return true; }
  static Scheme_Object *out(native b) { return b ? scheme_true : scheme_false; }
};

/* The string's own characters, for native operations that only read them
   during the call. */
struct Str {
  using native = char *;
  static native in(Scheme_Object *v, const char *w) { return bind_to_string(v, w); }
  static bool is(Scheme_Object *v) { return bind_is_string(v, nullptr); }
  static Scheme_Object *out(const char *s) { return bind_from_string(s); }
};

/* A copy, for native operations that keep or change the text. */
struct KeptStr : Str {
  static native in(Scheme_Object *v, const char *w) { return bind_to_kept_string(v, w); }
};

struct StrOrFalse : Str {
  static native in(Scheme_Object *v, const char *w) { return bind_to_string_or_null(v, w); }
  static bool is(Scheme_Object *v) { return SCHEME_FALSEP(v) || bind_is_string(v, nullptr); }
};

struct Path : Str {
  static native in(Scheme_Object *v, const char *w) { return bind_to_pathname(v, w); }
  static Scheme_Object *out(const char *s) { return bind_from_pathname(s); }
};

struct PathOrFalse : Path {
  static native in(Scheme_Object *v, const char *w) { return bind_to_pathname_or_null(v, w); }
  static bool is(Scheme_Object *v) { return SCHEME_FALSEP(v) || bind_is_string(v, nullptr); }
};

struct Char {
  using native = char;
  static native in(Scheme_Object *v, const char *w) { return bind_to_char(v, w); }
  static bool is(Scheme_Object *v) { return bind_is_char(v, nullptr); }
  static Scheme_Object *out(native c) { return scheme_make_char(c); }
};

/* A procedure of two arguments, or '() for none (null). */
struct Callback {
  using native = Scheme_Object *;
  static native in(Scheme_Object *v, const char *w) {
    if (SCHEME_NULLP(v)) return nullptr;
    bind_is_procedure_of_2(v, w);
    return v;
  }
  static bool is(Scheme_Object *v) { return SCHEME_NULLP(v) || bind_is_procedure_of_2(v, nullptr); }
};

/* An object of the family's class (or #f, as null, with OrFalse). */
template <class F, bool OrFalse = false>
struct Obj {
  using native = typename F::native *;
  static native in(Scheme_Object *v, const char *w) { return F::unwrap(v, w, OrFalse); }
  static bool is(Scheme_Object *v) { return F::type_check(v, nullptr, OrFalse); }
  static Scheme_Object *out(native n) { return F::wrap(n); }
};

template <BindSymbolSet &S>
struct Sym {
  using native = long;
  static native in(Scheme_Object *v, const char *w) { return bind_to_symbol_set(&S, v, w); }
  static bool is(Scheme_Object *v) { return bind_symbol_set_has(&S, v); }
  static Scheme_Object *out(native n) { return bind_from_symbol_set(&S, n); }
};

/* An optional argument: absent, it takes the default without conversion. */
template <class T, auto Default>
struct Opt : T {
  static constexpr bool optional = true;
  static typename T::native absent() { return (typename T::native)Default; }
};

/* An out-argument: a box (or #f with OrFalse) whose content is converted
   with the "extracting boxed argument" text into a local; the native side
   gets the local's address (null for #f), and the local is written back
   into the box after the call. */
template <class T, bool OrFalse = false>
struct BoxOf {
  using native = typename T::native *;
  using content = T;
  static constexpr bool boxed = true;
  static constexpr bool or_false = OrFalse;
  static bool is(Scheme_Object *v) { return SCHEME_BOXP(v) || (OrFalse && SCHEME_FALSEP(v)); }
};

template <class T, class = void>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<T, std::void_t<decltype(T::optional)>> : std::true_type {};
template <class T, class = void>
struct is_boxed : std::false_type {};
template <class T>
struct is_boxed<T, std::void_t<decltype(T::boxed)>> : std::true_type {};

/* What one argument holds between its conversion and the native call. */
template <class T, class = void>
struct Slot {
  typename T::native value;
  static Slot make(int i, int argc, Scheme_Object **argv, const char *where, const char *) {
    if constexpr (is_optional<T>::value)
      if (i >= argc) return {T::absent()};
    return {T::in(argv[i], where)};
  }
  typename T::native pass() { return value; }
  void after() {}
};

template <class T>
struct Slot<T, std::enable_if_t<is_boxed<T>::value>> {
  using C = typename T::content;
  Scheme_Object *box;
  typename C::native value;
  static Slot make(int i, int argc, Scheme_Object **argv, const char *where, const char *boxed_where) {
    if (i >= argc || (T::or_false && SCHEME_FALSEP(argv[i]))) return {nullptr, {}};
    Scheme_Object *content = T::or_false ? bind_unbox_or_null(argv[i], where) : bind_unbox(argv[i], where);
    return {argv[i], C::in(content, boxed_where)};
  }
  typename C::native *pass() { return box ? &value : nullptr; }
  void after() {
    if (box) bind_set_box(box, C::out(value));
  }
};

/* Number of required and of all arguments of a list of types. */
template <class... A>
constexpr int required_count() {
  return (0 + ... + (is_optional<A>::value ? 0 : 1));
}

/* ----------------------------------------------------------- method rows */

/* Each row's primitive is one body, in send's convention (send jumps to
   it); the interpreter's closed primitive passes on to it. */
#define BIND_METHOD_BODY __attribute__((noinline)) SCHEME_METHOD_BODY

template <class F, Text Name>
struct MethodWhere {
  static constexpr std::array<const char *, 3> parts{Name.s, " in ", designation<F>()};
  static constexpr const char *text = fixed_text<parts>();
  static constexpr std::array<const char *, 2> boxed_parts{text, ", extracting boxed argument"};
  static constexpr std::array<const char *, 2> result_parts{text, ", extracting return value"};
};

template <class F, Text Name>
constexpr const char *method_where() {
  return MethodWhere<F, Name>::text;
}

template <class F, Text Name>
constexpr const char *boxed_where() {
  return fixed_text<MethodWhere<F, Name>::boxed_parts>();
}

template <class F, Text Name>
constexpr const char *result_where() {
  return fixed_text<MethodWhere<F, Name>::result_parts>();
}

template <class... A, size_t... I>
std::tuple<Slot<A>...> convert_arguments(std::index_sequence<I...>, int argc, Scheme_Object **argv, const char *where,
                                         const char *boxed) {
  /* braces: converted in argument order */
  return std::tuple<Slot<A>...>{Slot<A>::make((int)I, argc, argv, where, boxed)...};
}

/* The native call of a method row: inside a BindNativeCall when the
   family's native operations may reach Scheme overrides (calls_back) and
   the row does not make its native calls itself. */
template <class F, class R, bool Own = false, class Fn, class... Args>
Scheme_Object *call_and_convert(Fn &&fn, Args &&...args) {
  if constexpr (!F::calls_back || Own) {
    if constexpr (std::is_void_v<R>) {
      fn(std::forward<Args>(args)...);
      return scheme_void;
    } else {
      return R::out(fn(std::forward<Args>(args)...));
    }
  } else if constexpr (std::is_void_v<R>) {
    bind_call_native([&] { fn(std::forward<Args>(args)...); });
    return scheme_void;
  } else {
    return R::out(bind_call_native([&] { return fn(std::forward<Args>(args)...); }));
  }
}

/* What a row's function gets before the arguments: the native object
   (PLAIN_ROW), also the non-virtual flag (SITE_ROW), or the where text
   first (WHERE_ROW, for hand-written rows that raise errors of their own).
   An OWN_CALL_ROW gets the native object and makes its native call
   itself: through bind_call_native wherever that call may reach Scheme. */
enum RowKind { PLAIN_ROW, SITE_ROW, WHERE_ROW, OWN_CALL_ROW };

template <class Sig>
struct signature;
template <class R, class... A>
struct signature<R(A...)> {
  using result = R;
  static constexpr int min = required_count<A...>();
  static constexpr int max = (int)sizeof...(A);
};

template <Text Name, class Sig, auto Fn, RowKind Kind = PLAIN_ROW>
struct Method;

/* A method row: Fn(native, args...) for a plain row, Fn(native,
   nonvirtual, args...) for an override site. */
/* The body of a method row after the receiver check: the conversions in
   argument order, the native call, the write-back of boxes, the result. */
template <class F, class R, auto Fn, RowKind Kind, class... A>
Scheme_Object *run_method(Scheme_Object *self, int argc, Scheme_Object **argv, const char *where, const char *boxed) {
  auto slots = convert_arguments<A...>(std::index_sequence_for<A...>{}, argc, argv, where, boxed);
  auto *native = (typename F::native *)bind_native_of(self);
  bool nonvirtual = bind_state_of(self) != WRAPPER_NATIVE_MADE;
  Scheme_Object *result = std::apply(
      [&](auto &...s) {
        if constexpr (Kind == SITE_ROW)
          return call_and_convert<F, R>(Fn, native, nonvirtual, s.pass()...);
        else if constexpr (Kind == WHERE_ROW)
          return call_and_convert<F, R>(Fn, where, native, s.pass()...);
        else if constexpr (Kind == OWN_CALL_ROW)
          return call_and_convert<F, R, true>(Fn, native, s.pass()...);
        else
          return call_and_convert<F, R>(Fn, native, s.pass()...);
      },
      slots);
  std::apply([&](auto &...s) { (s.after(), ...); }, slots);
  return result;
}

/* True when at least Lead arguments are given and the first Lead pass
   their silent tests: how a case of an overloaded primitive is chosen. */
template <int Lead, class... A, size_t... I>
bool leads_pass(std::index_sequence<I...>, int argc, Scheme_Object **argv) {
  if (argc < Lead) return false;
  return (true && ... && (I >= (size_t)Lead || std::tuple_element_t<I, std::tuple<A...>>::is(argv[I])));
}

template <int Lead, class... A>
bool leads_pass(int argc, Scheme_Object **argv) {
  return leads_pass<Lead, A...>(std::index_sequence_for<A...>{}, argc, argv);
}

template <Text Name, class R, class... A, auto Fn, RowKind Kind>
struct Method<Name, R(A...), Fn, Kind> {
  static constexpr const char *name = Name.s;
  static constexpr int min = required_count<A...>();
  static constexpr int max = (int)sizeof...(A);
  static constexpr int checked_min = min, checked_max = max;
  template <class F>
  static const char *where() {
    return method_where<F, Name>();
  }
  template <class F>
  static BIND_METHOD_BODY Scheme_Object *prim(void *receiver, int argc, Scheme_Object **argv) {
    Scheme_Object *self = (Scheme_Object *)receiver;
    bind_check_object(self);
    const char *boxed = nullptr;
    if constexpr ((false || ... || is_boxed<A>::value)) boxed = boxed_where<F, Name>();
    return run_method<F, R, Fn, Kind, A...>(self, argc, argv, method_where<F, Name>(), boxed);
  }
};

/* How a case is chosen: its first Lead arguments pass their own silent
   tests, or the leading arguments pass the tests T (a case whose choice
   tests differ from its conversions: "chosen when the first argument is a
   real number"). */
template <int Lead, class... A>
struct FirstOf {
  static bool pass(int argc, Scheme_Object **argv) { return leads_pass<Lead, A...>(argc, argv); }
};
template <class... T>
struct Leads {
  static bool pass(int argc, Scheme_Object **argv) { return leads_pass<(int)sizeof...(T), T...>(argc, argv); }
};

/* One case of an overloaded method, chosen when When passes, as
   constructor cases are. */
template <Text CaseName, class When, class Sig, auto Fn, RowKind Kind = PLAIN_ROW>
struct MethodCaseWhen;

template <Text CaseName, class When, class R, class... A, auto Fn, RowKind Kind>
struct MethodCaseWhen<CaseName, When, R(A...), Fn, Kind> {
  static constexpr int min = required_count<A...>();
  static constexpr int max = (int)sizeof...(A);
  static bool chosen(int argc, Scheme_Object **argv) { return When::pass(argc, argv); }
  template <class F, Text Name>
  struct Where {
    static constexpr std::array<const char *, 4> parts{method_where<F, Name>(), " (", CaseName.s, " case)"};
    static constexpr const char *text = fixed_text<parts>();
    static constexpr std::array<const char *, 2> boxed_parts{text, ", extracting boxed argument"};
  };
  template <class F, Text Name>
  static constexpr const char *where() {
    return Where<F, Name>::text;
  }
  template <class F, Text Name>
  static Scheme_Object *run(Scheme_Object *self, int argc, Scheme_Object **argv) {
    constexpr const char *w = where<F, Name>();
    if (argc < min || argc > max) scheme_raise_wrong_count(w, min, max, argc, argv);
    const char *boxed = nullptr;
    if constexpr ((false || ... || is_boxed<A>::value)) boxed = fixed_text<Where<F, Name>::boxed_parts>();
    return run_method<F, R, Fn, Kind, A...>(self, argc, argv, w, boxed);
  }
};

template <int Lead, class Sig>
struct FirstOfSignature;
template <int Lead, class R, class... A>
struct FirstOfSignature<Lead, R(A...)> {
  static bool pass(int argc, Scheme_Object **argv) { return leads_pass<Lead, A...>(argc, argv); }
};

/* Chosen when its first Lead arguments pass their own silent tests. */
template <Text CaseName, int Lead, class Sig, auto Fn, RowKind Kind = PLAIN_ROW>
using MethodCase = MethodCaseWhen<CaseName, FirstOfSignature<Lead, Sig>, Sig, Fn, Kind>;

/* A method of several native signatures: the cases are tried in order,
   the last is the fallback; the interpreter checks the widest count. */
template <Text Name, class... Cases>
struct Overloaded {
  static constexpr const char *name = Name.s;
  static constexpr int min = std::min({Cases::min...});
  static constexpr int max = std::max({Cases::max...});
  static constexpr int checked_min = min, checked_max = max;
  template <class F>
  static const char *where() {
    return method_where<F, Name>();
  }
  template <class F>
  static void manifest_cases() {
    (bind_manifest_add(F::name, Name.s, Cases::min, Cases::max, Cases::template where<F, Name>()), ...);
  }

  template <class F, class First, class... Rest>
  static Scheme_Object *choose(Scheme_Object *self, int argc, Scheme_Object **argv) {
    if constexpr (sizeof...(Rest) == 0)
      return First::template run<F, Name>(self, argc, argv);
    else if (First::chosen(argc, argv))
      return First::template run<F, Name>(self, argc, argv);
    else
      return choose<F, Rest...>(self, argc, argv);
  }
  template <class F>
  static BIND_METHOD_BODY Scheme_Object *prim(void *receiver, int argc, Scheme_Object **argv) {
    Scheme_Object *self = (Scheme_Object *)receiver;
    bind_check_object(self);
    return choose<F, Cases...>(self, argc, argv);
  }
};

template <Text Name, class Sig, auto Fn>
using Site = Method<Name, Sig, Fn, SITE_ROW>;

template <Text Name, class Sig, auto Fn>
using WithWhere = Method<Name, Sig, Fn, WHERE_ROW>;

/* A row whose function only reads fields of the native object: nothing
   there reaches Scheme or raises, so it needs no native-call record (an
   OWN_CALL_ROW that makes no native call). */
template <Text Name, class Sig, auto Fn>
using FieldRead = Method<Name, Sig, Fn, OWN_CALL_ROW>;

/* The where text of a field accessor: the class name, not the interface,
   for a family whose fields_name_class says so. */
template <class F, Text Name>
const char *field_where() {
  if constexpr (F::fields_name_class) {
    static const char *w = join_text(Name.s, " in ", F::name);
    return w;
  } else {
    return method_where<F, Name>();
  }
}

/* Field accessors: no native call; they check their own count (Count)
   with the where text, so the interpreter is told any count. */
template <Text Name, int Count>
struct FieldRow {
  static constexpr const char *name = Name.s;
  static constexpr int min = 0, max = -1;
  static constexpr int checked_min = Count, checked_max = Count;
  template <class F>
  static const char *where() {
    return field_where<F, Name>();
  }
  /* The receiver's native object, after the count and receiver checks. */
  template <class F>
  static typename F::native *field_owner(void *receiver, int argc, Scheme_Object **argv) {
    if (argc != Count) scheme_raise_wrong_count(field_where<F, Name>(), Count, Count, argc, argv);
    bind_check_object((Scheme_Object *)receiver);
    return (typename F::native *)bind_native_of((Scheme_Object *)receiver);
  }
};

template <Text Name, class T, auto Field>
struct Getter : FieldRow<Name, 0> {
  template <class F>
  static BIND_METHOD_BODY Scheme_Object *prim(void *receiver, int argc, Scheme_Object **argv) {
    return T::out(Getter::template field_owner<F>(receiver, argc, argv)->*Field);
  }
};

template <Text Name, class T, auto Field>
struct Setter : FieldRow<Name, 1> {
  template <class F>
  static BIND_METHOD_BODY Scheme_Object *prim(void *receiver, int argc, Scheme_Object **argv) {
    auto *native = Setter::template field_owner<F>(receiver, argc, argv);
    auto v = T::in(argv[0], field_where<F, Name>());
    native->*Field = (std::remove_reference_t<decltype(native->*Field)>)v;
    return scheme_void;
  }
};

/* A row's primitive as the interpreter calls it with the object as data
   (ivar, generics): on to its body. */
template <class F, class Row>
Scheme_Object *closed_method(void *receiver, int argc, Scheme_Object **argv) {
  return Row::template prim<F>(receiver, argc, argv);
}

template <class... Rows>
struct Methods {
  static constexpr int count = (int)sizeof...(Rows);
  template <class F>
  static void add(Scheme_Object *klass) {
    (add_one<F, Rows>(klass), ...);
  }
  template <class F, class Row>
  static void add_one(Scheme_Object *klass) {
    scheme_add_prim_method_body(klass, Row::name, &closed_method<F, Row>, &Row::template prim<F>, Row::min, Row::max);
    bind_manifest_add(F::name, Row::name, Row::checked_min, Row::checked_max, Row::template where<F>());
    if constexpr (requires { Row::template manifest_cases<F>(); }) Row::template manifest_cases<F>();
  }
};

/* -------------------------------------------------------- constructors */

template <class F, Text CaseName>
const char *constructor_where() {
  static const char *w = CaseName.empty()
                             ? join_text("initialization in ", designation<F>())
                             : join_text("initialization in ", designation<F>(), " (", CaseName.s, " case)");
  return w;
}

/* One constructor case, chosen when When passes (the last case is the
   fallback); Make(args...) returns the new peer. */
template <Text CaseName, class When, class... A>
struct CaseWhen {
  template <auto Make>
  struct make {
    static constexpr int min = required_count<A...>();
    static constexpr int max = (int)sizeof...(A);

    static bool chosen(int argc, Scheme_Object **argv) { return When::pass(argc, argv); }

    template <class F>
    static nyObject *construct(int argc, Scheme_Object **argv) {
      const char *where = constructor_where<F, CaseName>();
      if (argc < min || argc > max) scheme_raise_wrong_count(where, min, max, argc, argv);
      static const char *boxed = join_text(where, ", extracting boxed argument");
      auto slots = convert_arguments<A...>(std::index_sequence_for<A...>{}, argc, argv, where, boxed);
      F::before_construct(where);
      return std::apply([&](auto &...s) { return (nyObject *)Make(s.pass()...); }, slots);
    }
    template <class F>
    static void manifest() {
      bind_manifest_add(F::name, "initialization", min, max, constructor_where<F, CaseName>());
    }
  };
};

/* Chosen when at least Lead arguments are given and the first Lead pass
   their own silent tests. */
template <Text CaseName, int Lead = 0, class... A>
using Case = CaseWhen<CaseName, FirstOf<Lead, A...>, A...>;

template <class... Cases>
struct Constructor {
  template <class F, class First, class... Rest>
  static nyObject *choose(int argc, Scheme_Object **argv) {
    if constexpr (sizeof...(Rest) == 0)
      return First::template construct<F>(argc, argv);
    else if (First::chosen(argc, argv))
      return First::template construct<F>(argc, argv);
    else
      return choose<F, Rest...>(argc, argv);
  }
  template <class F>
  static Scheme_Object *prim(void *object, int argc, Scheme_Object **argv) {
    nyObject *peer = choose<F, Cases...>(argc, argv);
    /* the back pointer only now: nothing the native constructor did
       reached Scheme */
    bind_link((Scheme_Object *)object, peer, WRAPPER_SCHEME_MADE, F::weak_link);
    F::after_link(peer);
    return (Scheme_Object *)object;
  }
  template <class F>
  static void manifest() {
    (Cases::template manifest<F>(), ...);
  }
};

/* ------------------------------------------------------------- families */

/* The base of every family. Self declares: name, super (or nullptr),
   methods and method_count (the description's count, checked against the
   rows), and optionally constructor (default: none), interface_name,
   singleton_name with singleton() (the one native object, installed under
   that name),
   weak_link, maker_type (the native type whose natives come out as this
   class), before_construct(where). */
template <class Self, class Native>
struct Family {
  using native = Native;
  using constructor = void;
  static constexpr const char *interface_name = nullptr;
  static constexpr bool weak_link = true;
  static constexpr long maker_type = -1;
  /* True when the field accessors' where texts name the class although
     the other methods name its interface. */
  static constexpr bool fields_name_class = false;
  /* False for a family whose native operations never reach Scheme: its
     method rows call them without a BindNativeCall. (Were one reached
     anyway, its escape would end at the override, as below an OS
     callback.) */
  static constexpr bool calls_back = true;
  static void before_construct(const char *) {}
  /* Called once the new peer and its wrapper name each other: the peer
     may decide what its wrapper's class overrides. */
  static void after_link(nyObject *) {}

  static inline Scheme_Object *klass;
  static inline Scheme_Object *interface_value;
  static inline const char *check_text[2];

  static bool type_check(Scheme_Object *v, const char *where, bool or_false) {
    if (or_false && SCHEME_FALSEP(v)) return true;
    if (SCHEME_OBJP(v) && scheme_is_subclass((Scheme_Object *)bind_wrapper(v)->sclass, klass)) return true;
    if (where) bind_raise_type(where, check_text[or_false], v);
    return false;
  }

  static Native *unwrap(Scheme_Object *v, const char *where, bool or_false) {
    if (or_false && SCHEME_FALSEP(v)) return nullptr;
    type_check(v, where, or_false);
    bind_check_object(v);
    return (Native *)bind_native_of(v);
  }

  static Scheme_Object *wrap(nyObject *n) {
    if (!n) return scheme_false;
    if (n->wrapper) return (Scheme_Object *)n->wrapper;
    if (Self::maker_type < 0 || n->type_number != Self::maker_type)
      if (Scheme_Object *w = bind_wrap_by_type(n, n->type_number)) return w;
    Scheme_Object *w = scheme_make_prim_object(klass);
    bind_link(w, n, WRAPPER_NATIVE_MADE, Self::weak_link);
    return w;
  }

  static Scheme_Object *construct(void *object, int argc, Scheme_Object **argv) {
    return Self::constructor::template prim<Self>(object, argc, argv);
  }

  static void setup(InstallTable *table) {
    static_assert(Self::methods::count == Self::method_count, "the method rows and the declared count differ");
    static bool rooted;
    if (!rooted) {
      GC_add_root(klass);
      GC_add_root(interface_value);
      rooted = true;
    }
    check_text[0] = join_text(Self::name, " object");
    check_text[1] = join_text(Self::name, " object or #f");
    constexpr bool has_constructor = !std::is_void_v<typename Self::constructor>;
    Scheme_Closed_Prim ctor = nullptr;
    if constexpr (has_constructor) ctor = &construct;
    klass = bind_make_class(table, Self::name, Self::super, ctor, Self::methods::count);
    Self::methods::template add<Self>(klass);
    scheme_finish_prim_class(klass);
    if constexpr (Self::interface_name != nullptr) {
      interface_value = scheme_set_class_interface_name(klass, Self::interface_name);
      bind_install_interface(interface_value, Self::interface_name, table);
    }
    if constexpr (Self::maker_type >= 0) bind_register_wrapper_maker(&wrap, Self::maker_type);
    if constexpr (requires { Self::singleton_name; })
      install_global(Self::singleton_name, wrap(Self::singleton()), table);
    if constexpr (has_constructor) Self::constructor::template manifest<Self>();
  }
};

/* A peer: the native class whose overrides reach Scheme. Its destructor
   first invalidates the wrapper. */
template <class Native>
class Peer : public Native {
 public:
  using Native::Native;
  ~Peer() override { bind_peer_destroyed(this, this->wrapper); }
};

/* ------------------------------------------------------- override sites */

/* Site `Name` of family F, a native virtual operation returning R::native
   (or void) with arguments of the types A. call() finds the Scheme
   override; without one it runs base(), which answers what the native base
   implementation answers. With one (a method closed over the wrapper) it
   applies it to the arguments and converts the result with the
   "extracting return value" text, both under the override's escape rules
   (overrides.h); it answers escape_default when an escape ended them. */
/* What an override's result becomes natively (int for none). */
template <class R>
struct result_native {
  using type = typename R::native;
};
template <>
struct result_native<void> {
  using type = int;
};

template <class F, Text Name, class Sig>
struct Override;

template <class F, Text Name, class R, class... A>
struct Override<F, Name, R(A...)> {
  static inline Scheme_Object *cache;

  static const char *via_box_where() {
    static const char *w = join_text(method_where<F, Name>(), ", extracting return value via box");
    return w;
  }
  static const char *via_box_content_where() {
    static const char *w = join_text(via_box_where(), ", extracting boxed argument");
    return w;
  }

  /* An argument handed to Scheme: an out-parameter as a new box of its
     current value, or #f without a place. */
  template <class T>
  static Scheme_Object *to_scheme(typename T::native v) {
    if constexpr (is_boxed<T>::value)
      return v ? bind_make_box(T::content::out(*v)) : scheme_false;
    else
      return T::out(v);
  }

  /* The arguments handed to Scheme, converted under the override's escape
     point (a conversion may allocate, and so escape). */
  template <size_t... I>
  static void fill_argv(std::index_sequence<I...>, Scheme_Object **argv, std::tuple<typename A::native...> &args) {
    ((argv[I] = to_scheme<std::tuple_element_t<I, std::tuple<A...>>>(std::get<I>(args))), ...);
  }

  /* The boxes' new contents go back into the native out-parameters. */
  template <size_t... I>
  static void read_boxes(std::index_sequence<I...>, Scheme_Object **argv, std::tuple<typename A::native...> &args) {
    (read_box<std::tuple_element_t<I, std::tuple<A...>>>(argv[I], std::get<I>(args)), ...);
  }
  template <class T>
  static void read_box(Scheme_Object *box, typename T::native place) {
    if constexpr (is_boxed<T>::value)
      if (place) *place = T::content::in(bind_unbox_or_null(box, via_box_where()), via_box_content_where());
  }

  /* The last class found without an override here. A class never changes,
     so the answer holds for it; it is held (a root from the first store)
     so that no other class can take its address. */
  static inline Scheme_Object *plain_class;

  /* True when the class of self's wrapper overrides the site in Scheme:
     an answer that holds for the object's life. */
  static bool overridden(nyObject *self) {
    if (!self->wrapper || (Scheme_Object *)self->wrapper->sclass == F::klass) return false;
    return bind_has_override(self->wrapper, F::klass, Name.s, &cache);
  }

  /* The site's answer; a void site answers false when its Scheme override
     escaped, true otherwise. */
  template <class Default, class Base>
  static auto call(nyObject *self, bool guarded, Default escape_default, Base base, typename A::native... args) {
    auto native = [&] {
      if constexpr (std::is_void_v<R>) {
        base();
        return true;
      } else {
        return base();
      }
    };
    /* an object of the declaring class itself has no override to find */
    if (!self->wrapper) return native();
    Scheme_Object *k = (Scheme_Object *)self->wrapper->sclass;
    if (k == F::klass || k == plain_class || bind_escape_pending()) return native();
    Scheme_Object *proc = bind_find_override(self->wrapper, F::klass, Name.s, &cache);
    if (!proc) {
      if (!plain_class) GC_add_root(plain_class);
      plain_class = k;
      return native();
    }
    struct Work {
      Scheme_Object *proc;
      Scheme_Object *argv[sizeof...(A) + 1];
      std::tuple<typename A::native...> args;
      typename result_native<R>::type result;
    } work = {proc, {}, {args...}, {}};
    auto body = [](void *data) {
      Work *w = (Work *)data;
      fill_argv(std::index_sequence_for<A...>{}, w->argv, w->args);
      Scheme_Object *v = scheme_apply(w->proc, (int)sizeof...(A), w->argv);
      if constexpr (!std::is_void_v<R>) w->result = R::in(v, result_where<F, Name>());
      read_boxes(std::index_sequence_for<A...>{}, w->argv, w->args);
    };
    bool returned = bind_run_override(body, &work, guarded);
    if constexpr (std::is_void_v<R>) {
      (void)escape_default;
      return returned;
    } else {
      return returned ? work.result : (typename R::native)escape_default;
    }
  }
};

}  // namespace binding

/* The function of a Site row over a native virtual operation: the native
   class's own implementation when nonvirtual, else the virtual call. */
#define BIND_VIRTUAL(Native, Op) \
  [](Native *self, bool nonvirtual, auto... a) { return nonvirtual ? self->Native::Op(a...) : self->Op(a...); }

/* The named functions of a family: bind_<stem>_setup, _wrap, _unwrap,
   _type_check. */
#define BIND_FAMILY_FUNCTIONS(stem, F)                                                  \
  void bind_##stem##_setup(InstallTable *table) { F::setup(table); }                    \
  Scheme_Object *bind_##stem##_wrap(nyObject *native) { return F::wrap(native); }       \
  F::native *bind_##stem##_unwrap(Scheme_Object *v, const char *where, bool or_false) { \
    return F::unwrap(v, where, or_false);                                               \
  }                                                                                     \
  bool bind_##stem##_type_check(Scheme_Object *v, const char *where, bool or_false) {   \
    return F::type_check(v, where, or_false);                                           \
  }

#endif
