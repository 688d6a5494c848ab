/* Keymaps: keystring parsing, the key and function tables, dispatch of
   key and mouse events along the chain, click counting and grabs. */
#include "editor/keymap.h"

#include <cctype>
#include <initializer_list>
#include <cstdio>
#include <cstring>

#include "editor/editor_types.h"
#include "editor/raise_error.h"
#include "editor/toolkit_glue.h"
#include "gc.h"
#include "toolkit/draw/hash_table.h"
#include "toolkit/windows/input.h"
#include "toolkit/windows/event.h"

namespace {

// Turns keystrings into linked table entries, and key and mouse events into calls of named
// functions. MapFunction splits a keystring into parts, and Enter links the entry of each part to
// the one before it through prev; AddFunction binds the names to functions. A key or button press
// is handled in two rounds: the best score over the whole chain is computed first, then
// ChainHandleKey or ChainHandleMouse walks the chain and accepts only entries that reach it. A
// matched prefix entry is remembered in prefix for the next event, while a final one goes to
// Complete, which runs its function.
struct KeyName {
  const char *name;
  int code;
};

/* Where two names share a code, the later one names it in messages. */
const KeyName kKeyNames[] = {
    {"leftbutton", -2},
    {"leftbuttonseq", -2},
    {"rightbutton", -1},
    {"rightbuttonseq", -1},
    {"middlebutton", -3},
    {"middlebuttonseq", -3},
    {"leftbuttondouble", -5},
    {"rightbuttondouble", -4},
    {"middlebuttondouble", -6},
    {"leftbuttontriple", -8},
    {"rightbuttontriple", -7},
    {"middlebuttontriple", -9},
    {"esc", 27},
    {"delete", 127},
    {"del", 127},
    {"insert", nyKEY_INSERT},
    {"ins", nyKEY_INSERT},
    {"add", nyKEY_ADD},
    {"subtract", nyKEY_SUBTRACT},
    {"multiply", nyKEY_MULTIPLY},
    {"divide", nyKEY_DIVIDE},
    {"backspace", 8},
    {"back", 8},
    {"return", 13},
    {"enter", 13},
    {"tab", 9},
    {"space", 32},
    {"right", nyKEY_RIGHT},
    {"left", nyKEY_LEFT},
    {"up", nyKEY_UP},
    {"down", nyKEY_DOWN},
    {"home", nyKEY_HOME},
    {"end", nyKEY_END},
    {"pageup", nyKEY_PRIOR},
    {"pagedown", nyKEY_NEXT},
    {"semicolon", ';'},
    {"colon", ':'},
};
const int kNumpadFirst = nyKEY_NUMPAD0 + 1;  // "numpad1"; "numpad0" has no name
const int kFunctionFirst = nyKEY_F1;         // "f1" .. "f24"
// Buffers for a key name hold this many characters plus the terminator, so both places that fill
// one must check the length first.
const int kMaxKeyNameLength = 254;

// The copy holds no pointers, so it is allocated as memory that the collector need not scan.
char *copy_string(const char *s) {
  size_t n = std::strlen(s) + 1;
  char *c = static_cast<char *>(GC_alloc_ptrfree(n));
  std::memcpy(c, s, n);
  return c;
}

// The setting is looked up once per process; later keymaps get the remembered value, or 500 when
// the lookup failed.
int read_double_click_interval() {
  static bool read = false;
  static int interval = 500;
  if (!read) {
    int v;
    if (nyReadSettingInt("doubleClickTime", &v)) interval = v;
    read = true;
  }
  return interval;
}

// The keystring is cut to 100 characters so that the part number after it still fits into text.
[[noreturn]] void keystring_error(const char *what, const char *keystring, int part) {
  char text[300];
  std::snprintf(text, sizeof text, "keymap: %s in keystring: \"%.100s\", part %d", what, keystring, part);
  raise_error_text(text);
}

/* Modifier values: 1 required down, -1 required up, 0 either. Order:
   shift, control, alt, meta. */
enum { kShift, kControl, kAlt, kMeta };

// Packs each modifier into two bits, the lower for "down" and the upper for "up". For "~s:c:"
// shift gives 2 and control gives 4, so the result is 6; entry_matches unpacks the same layout.
int modifier_bits(const int *m) {
  int bits = 0;
  for (int i = 0; i < 4; i++)
    if (m[i] > 0)
      bits |= 1 << (2 * i);
    else if (m[i] < 0)
      bits |= 2 << (2 * i);
  return bits;
}

// Rates how specific an entry is: a modifier that must be up counts 5, one that must be down 1,
// one left open 0. With control alone held, "c:x" (score 1) and ":c:x" (5 + 1 + 5 + 5 = 16) both
// match, and the second wins.
int modifier_score(const int *m) {
  int score = 0;
  for (int i = 0; i < 4; i++) score += m[i] < 0 ? 5 : m[i] > 0 ? 1 : 0;
  return score;
}

// A modifier with neither bit set matches in both states.
bool entry_matches(const nyKeyEntry *e, const int *down) {
  for (int i = 0; i < 4; i++) {
    int need_down = e->modifiers & (1 << (2 * i)), need_up = e->modifiers & (2 << (2 * i));
    if ((need_down && !down[i]) || (need_up && down[i])) return false;
  }
  return true;
}

void key_modifiers(nyKeyEvent *e, int *down) {
  down[kShift] = e->ShiftDown() != 0;
  down[kControl] = e->ControlDown() != 0;
  down[kAlt] = e->AltDown() != 0;
  down[kMeta] = e->MetaDown() != 0;
}

void mouse_modifiers(nyMouseEvent *e, int *down) {
  down[kShift] = e->ShiftDown() != 0;
  down[kControl] = e->ControlDown() != 0;
  down[kAlt] = e->AltDown() != 0;
  down[kMeta] = e->MetaDown() != 0;
}

// Answers the code of a single click, or 0 when the event is no press of these three buttons;
// callers use 0 to tell motion and releases apart.
int press_kind(nyMouseEvent *e) {
  if (e->RightDown()) return nyKEYCODE_RIGHT_BUTTON;
  if (e->LeftDown()) return nyKEYCODE_LEFT_BUTTON;
  if (e->MiddleDown()) return nyKEYCODE_MIDDLE_BUTTON;
  return 0;
}

/* A number written without leading zeros, or -1. */
int small_number(const char *s) {
  // An empty string is refused here too, so "f" or "numpad" alone gives -1. A lone "0" passes, and
  // callers reject it by their range check.
  if (!std::isdigit(static_cast<unsigned char>(s[0])) || (s[0] == '0' && s[1])) return -1;
  int n = 0;
  for (; *s; s++) {
    // The limit is tested before the next digit is added, so a long run of digits ends early
    // instead of overflowing n.
    if (!std::isdigit(static_cast<unsigned char>(*s)) || n > 100) return -1;
    n = 10 * n + (*s - '0');
  }
  return n;
}

}  // namespace

// Answers 0 for an unknown name, so no key may have the code 0. Case is ignored. The result for a
// button is the same with and without "seq"; only *seq tells the two apart.
int nyKeymapCodeOfName(const char *name, bool *seq) {
  char folded[kMaxKeyNameLength + 1];
  size_t n = std::strlen(name);
  if (n > kMaxKeyNameLength) return 0;
  for (size_t i = 0; i <= n; i++) folded[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  if (seq) *seq = n > 3 && !std::strcmp(folded + n - 3, "seq") && std::strstr(folded, "button");
  for (const KeyName &k : kKeyNames)
    if (!std::strcmp(k.name, folded)) return k.code;
  // Numbered names are computed from consecutive codes: "numpad3" is kNumpadFirst + 2 and "f12" is
  // kFunctionFirst + 11. "f01" is refused because of its leading zero.
  int d = 0;
  if (!std::strncmp(folded, "numpad", 6) && (d = small_number(folded + 6)) >= 1 && d <= 9) return kNumpadFirst + d - 1;
  if (folded[0] == 'f' && (d = small_number(folded + 1)) >= 1 && d <= 24) return kFunctionFirst + d - 1;
  return 0;
}

// Null means that the code has no name, and Enter then prints it as a character. A numbered name
// lives in a static buffer that the next such call overwrites, so use it at once.
const char *nyKeymapNameOfCode(int code) {
  static char made[12];
  const char *found = nullptr;
  for (const KeyName &k : kKeyNames)
    if (k.code == code) found = k.name;
  if (found) return found;
  if (code >= kNumpadFirst && code < kNumpadFirst + 9) {
    std::snprintf(made, sizeof made, "numpad%d", code - kNumpadFirst + 1);
    return made;
  }
  if (code >= kFunctionFirst && code < kFunctionFirst + 24) {
    std::snprintf(made, sizeof made, "f%d", code - kFunctionFirst + 1);
    return made;
  }
  return nullptr;
}

nyKeymap::nyKeymap()
    : nyObject(false), functions(nullptr), keys(nullptr), chain_count(0), chain(nullptr),
      double_click_interval(read_double_click_interval()), last_button(0), click_count(0), last_time(0), last_x(0),
      last_y(0), prefix(nullptr), active_mouse_function(nullptr), grab_key_function(nullptr), grab_key_data(nullptr),
      grab_mouse_function(nullptr), grab_mouse_data(nullptr), break_function(nullptr), break_data(nullptr) {
  nySetType(this, nyTYPE_KEYMAP);
}

/* ------------------------------------------------------------ mapping */

nyKeyEntry *nyKeymap::Enter(int code, const int *mods, bool seq, nyKeyEntry *prev, bool is_prefix, const char *name) {
  // Finds or adds the entry for one part of a keystring. An entry is identified by its code, its
  // modifier bits and prev, so the same key after two different prefixes gives two entries.
  int bits = modifier_bits(mods);
  if (!keys) keys = new nyHashTable(nyKEY_INTEGER, 25);
  // The table holds just the first entry for a code; the others hang from it through next, in the
  // order they were made.
  nyKeyEntry *first = static_cast<nyKeyEntry *>(keys->Get(static_cast<long>(code)));
  nyKeyEntry *last = nullptr;
  for (nyKeyEntry *e = first; e; last = e, e = e->next) {
    if (e->code != code || (e->modifiers & nyKEYMOD_MASK) != bits || e->prev != prev) continue;
    // Reusing the entry lets "c:x;c:f" and "c:x;c:s" share one "c:x" prefix. For a final key it
    // means that the newer mapping replaces the function name.
    if (e->is_prefix == is_prefix) {
      // The name is replaced by a new string, not overwritten, because active_mouse_function may
      // still point to the old one.
      if (std::strcmp(e->function_name, name)) e->function_name = copy_string(name);
      return e;
    }
    static const char *const kModText[4][2] = {{"s:", "~s:"}, {"c:", "~c:"}, {"a:", "~a:"}, {"m:", "~m:"}};
    // The longest text, "~m:~a:~c:~s:", takes 12 characters and the terminator.
    char modtext[16] = "";
    for (int i : {kMeta, kAlt, kControl, kShift})
      if (mods[i]) std::strcat(modtext, kModText[i][mods[i] > 0 ? 0 : 1]);
    char text[400];
    const char *keyname = nyKeymapNameOfCode(code);
    int n = keyname ? std::snprintf(text, sizeof text, "keymap: \"%s%s\" ", modtext, keyname)
                    : std::snprintf(text, sizeof text, "keymap: \"%s%c\" ", modtext, code);
    std::snprintf(text + n, sizeof text - n, "is already mapped as a %sprefix key", e->is_prefix ? "" : "non-");
    raise_error_text(text);
  }
  nyKeyEntry *e = static_cast<nyKeyEntry *>(GC_native_new(sizeof(nyKeyEntry)));
  e->code = code;
  e->score = modifier_score(mods);
  e->modifiers = bits | (seq ? nyKEYMOD_SEQ : 0);
  e->function_name = copy_string(name);
  e->is_prefix = is_prefix;
  e->prev = prev;
  e->next = nullptr;
  // New entries go to the tail, so the first one in the table never has to be replaced.
  if (last)
    last->next = e;
  else
    keys->Put(static_cast<long>(code), e);
  return e;
}

// Parts are separated by ";", and each one but the last becomes a prefix entry. "c:x;c:f" makes a
// prefix entry for x with a null prev, then a final entry for f whose prev is the first.
void nyKeymap::MapFunction(const char *keystring, const char *name) {
  nyKeyEntry *prev = nullptr;
  const char *p = keystring;
  for (int part = 1; *p; part++) {
    int mods[4] = {0, 0, 0, 0};
    // A leading ":" demands that all four modifiers be up; the ones written after it override that
    // one by one.
    if (*p == ':') {
      for (int &m : mods) m = -1;
      p++;
    }
    const char *key = nullptr;
    while (*p && *p != ';') {
      if (std::isspace(static_cast<unsigned char>(*p))) {
        p++;
        continue;
      }
      // The tests on p[1] and p[2] let a "~" that starts no modifier stand for the key itself.
      bool up = *p == '~' && p[1] && p[1] != ';' && p[2] == ':';
      if (up || (p[1] == ':' && *p != ';')) {
        char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(up ? p[1] : p[0])));
        int value = up ? -1 : 1;
        switch (letter) {
          case 'a': mods[kAlt] = value; break;
          case 'c': mods[kControl] = value; break;
          case 'm': mods[kMeta] = value; break;
          case 's': mods[kShift] = value; break;
          case 'd':
            if (!up) return;  // a mapping that needs "d" down is never made
            break;
          default: keystring_error("bad modifier", keystring, part);
        }
        p += up ? 3 : 2;
        continue;
      }
      key = p;
      break;
    }
    if (!key) keystring_error("no non-modifier key", keystring, part);
    // The key runs up to the separator, so blanks are skipped before it but not after it.
    const char *end = std::strchr(key, ';');
    if (!end) end = key + std::strlen(key);
    int code;
    bool seq = false;
    if (end - key == 1) {
      // The unsigned cast keeps bytes above 127 positive, away from the negative button codes.
      code = static_cast<unsigned char>(*key);
    } else {
      if (end - key > kMaxKeyNameLength) keystring_error("bad keyname", keystring, part);
      char keyname[kMaxKeyNameLength + 1];
      std::memcpy(keyname, key, end - key);
      keyname[end - key] = 0;
      code = nyKeymapCodeOfName(keyname, &seq);
      if (!code) keystring_error("bad keyname", keystring, part);
    }
    // Letter case and shift are brought into agreement: "s:a" is stored as A with shift down, and
    // a plain "A" gets shift down as well, even after ":" or "~s:". A plain "a" leaves shift as it
    // was.
    if (code >= 1 && code <= 255 && std::isalpha(code)) {
      if (mods[kShift] > 0)
        code = std::toupper(code);
      else if (std::isupper(code))
        mods[kShift] = 1;
    }
    bool more = *end == ';';
    // A prefix entry receives the function name too, but dispatch tests is_prefix first and never
    // calls it.
    prev = Enter(code, mods, seq, prev, more, name);
    p = more ? end + 1 : end;
  }
}

void nyKeymap::AddFunction(const char *name, nyKeymapFunction function, void *data) {
  if (!functions) functions = new nyHashTable(nyKEY_STRING, 50);
  // Removing the old entry first makes a second AddFunction with the same name replace the
  // function.
  functions->Delete(name);
  nyKeymapFunctionEntry *f = static_cast<nyKeymapFunctionEntry *>(GC_native_new(sizeof(nyKeymapFunctionEntry)));
  f->name = copy_string(name);
  f->function = function;
  f->data = data;
  functions->Put(f->name, f);
}

// With try_chained the chain is searched depth first and a missing name gives false. Without it
// only this map's own table counts, and a missing name raises an error.
bool nyKeymap::CallFunction(const char *name, void *object, nyEvent *event, bool try_chained) {
  nyKeymapFunctionEntry *f = functions ? static_cast<nyKeymapFunctionEntry *>(functions->Get(name)) : nullptr;
  if (f) {
    f->function(object, event, f->data);
    return true;
  }
  if (try_chained) {
    for (int i = 0; i < chain_count; i++)
      if (chain[i]->CallFunction(name, object, event, true)) return true;
    return false;
  }
  char text[200];
  std::snprintf(text, sizeof text, "keymap: no function \"%.150s\"", name);
  raise_error_text(text);
}

/* ------------------------------------------------------------- lookup */

nyKeyEntry *nyKeymap::FindKey(int code, const int *down, nyKeyEntry *prefix_entry, int score) {
  // Looks only at entries that continue prefix_entry; null selects those that start a sequence.
  // Among equal scores the entry made first wins.
  nyKeyEntry *best = nullptr;
  if (!keys) return nullptr;
  for (nyKeyEntry *e = static_cast<nyKeyEntry *>(keys->Get(static_cast<long>(code))); e; e = e->next)
    if (e->code == code && e->prev == prefix_entry && entry_matches(e, down) && (!best || e->score > best->score))
      best = e;
  // A match below score is dropped, so that a more specific mapping elsewhere in the chain gets
  // the event.
  return best && best->score >= score ? best : nullptr;
}

// Changes no state. Each map is rated with its own prefix, and -1 means that nothing matches,
// since an entry without modifiers already scores 0.
int nyKeymap::BestKeyScore(nyKeyEvent *event) {
  int down[4];
  key_modifiers(event, down);
  nyKeyEntry *e = FindKey(static_cast<int>(event->KeyCode()), down, prefix, -1);
  int best = e ? e->score : -1;
  for (int i = 0; i < chain_count; i++) {
    int s = chain[i]->BestKeyScore(event);
    if (s > best) best = s;
  }
  return best;
}

// Each quick repeat at the same spot lowers the code by 3. With an interval of 500, left clicks at
// 1000, 1400 and 1800 give -2, -5 and -8, because the time is measured from the previous click,
// not the first.
int nyKeymap::ClickCode(nyMouseEvent *event, int kind, bool update) {
  bool again = kind == last_button && event->x == last_x && event->y == last_y &&
               event->time_stamp - last_time < double_click_interval &&
               last_time - event->time_stamp < double_click_interval;
  int code = again ? kind - 3 * click_count : kind;
  // Scoring asks without update, so that rating an event does not count it as a click.
  if (update) {
    if (again) {
      click_count++;
    } else {
      last_button = kind;
      click_count = 1;
    }
    last_time = event->time_stamp;
    last_x = event->x;
    last_y = event->y;
  }
  return code;
}

int nyKeymap::BestMouseScore(nyMouseEvent *event) {
  int kind = press_kind(event);
  if (!kind) return -1;
  int down[4];
  mouse_modifiers(event, down);
  int code = ClickCode(event, kind, false);
  nyKeyEntry *e = FindKey(code, down, prefix, -1);
  // A repeated click without a mapping of its own falls back to the single click; ChainHandleMouse
  // must use the same fallback, or its lookup would not fit the score.
  if (!e && code != kind) e = FindKey(kind, down, prefix, -1);
  int best = e ? e->score : -1;
  for (int i = 0; i < chain_count; i++) {
    int s = chain[i]->BestMouseScore(event);
    if (s > best) best = s;
  }
  return best;
}

// The recursion ends because ChainToKeymap refuses cycles.
void nyKeymap::ClearPrefixesBelow() {
  for (int i = 0; i < chain_count; i++) {
    chain[i]->prefix = nullptr;
    chain[i]->ClearPrefixesBelow();
  }
}

int nyKeymap::Complete(nyKeyEntry *entry, void *object, nyEvent *event, nyGrabFunction grab, void *grab_data) {
  // All sequence state is reset before the function runs, so an event that the function itself
  // dispatches starts afresh.
  prefix = nullptr;
  ClearPrefixesBelow();
  if (grab && grab(entry->function_name, this, object, event, grab_data)) return 1;
  // The name is looked up in this map alone, so a mapped function must have been added to the same
  // keymap before its key arrives.
  return CallFunction(entry->function_name, object, event, false) ? 1 : 0;
}

/* -------------------------------------------------------- key dispatch */

bool nyKeymap::HandleKeyEvent(void *object, nyKeyEvent *event) {
  long code = event->KeyCode();
  // Returning early keeps prefix, so pressing shift or control between two keys does not end a
  // sequence.
  if (code == 0 || code == 306 || code == 307) return true;  // none, shift alone, control alone
  int score = BestKeyScore(event);
  // A negative result, a prefix waiting for its next key, counts as handled too.
  return ChainHandleKey(object, event, nullptr, nullptr, 0, score) != 0;
}

// Passes the event along the chain in order. The result is positive when a map took it, negative
// when some map matched a prefix, and 0 otherwise.
template <typename E>
int nyKeymap::Offer(int (nyKeymap::*step)(void *, E *, nyGrabFunction, void *, int, int), void *object, E *event,
                    nyGrabFunction grab, void *grab_data, int try_state, int score) {
  bool pending = false;
  for (int i = 0; i < chain_count; i++) {
    int r = (chain[i]->*step)(object, event, grab, grab_data, try_state, score);
    if (r > 0) {
      // Once one map has taken the event, sequences begun in its siblings are dropped.
      ClearPrefixesBelow();
      return r;
    }
    // A pending prefix does not stop the loop: later maps may still take the event or start
    // sequences of their own.
    if (r < 0) pending = true;
  }
  return pending ? -1 : 0;
}

int nyKeymap::ChainHandleKey(void *object, nyKeyEvent *event, nyGrabFunction grab, void *grab_data, int try_state,
                             int score) {
  // A key ends a run of clicks: 0 is the code of no button, so the next press counts as a first
  // click.
  last_time = event->time_stamp;
  last_button = 0;
  // A map's own grab function replaces the one handed down, for this map and for the maps chained
  // below it.
  if (grab_key_function) {
    grab = grab_key_function;
    grab_data = grab_key_data;
  }
  // With try_state 1 only maps in the middle of a sequence look the key up; the others just pass
  // it on. A sequence begun in a chained map therefore precedes a new mapping here. If nobody
  // takes the event, the map called with 0 goes on with -1, the turn of the maps without a prefix.
  if (!prefix && try_state >= 0) {
    int r = Offer(&nyKeymap::ChainHandleKey, object, event, grab, grab_data, 1, score);
    if (r > 0 || try_state > 0) return r;
    try_state = -1;
  } else if (prefix && try_state < 0) {
    return Offer(&nyKeymap::ChainHandleKey, object, event, grab, grab_data, -1, score);
  }
  int down[4];
  key_modifiers(event, down);
  nyKeyEntry *e = FindKey(static_cast<int>(event->KeyCode()), down, prefix, score);
  // The old prefix is used up whether or not the key continued it, so a wrong key abandons the
  // sequence.
  prefix = nullptr;
  if (e && !e->is_prefix) return Complete(e, object, event, grab, grab_data);
  int r = Offer(&nyKeymap::ChainHandleKey, object, event, grab, grab_data, try_state, score);
  if (e) {
    prefix = e;
    return r > 0 ? r : -1;
  }
  // A key that neither this map nor its chain used is offered once more to this map's own grab
  // function, with a null name.
  if (r == 0 && grab_key_function && grab_key_function(nullptr, this, object, event, grab_key_data)) return 1;
  return r;
}

/* ------------------------------------------------------ mouse dispatch */

bool nyKeymap::HandleMouseEvent(void *object, nyMouseEvent *event) {
  int score = BestMouseScore(event);
  return ChainHandleMouse(object, event, nullptr, nullptr, 0, score) != 0;
}

int nyKeymap::ChainHandleMouse(void *object, nyMouseEvent *event, nyGrabFunction grab, void *grab_data, int try_state,
                               int score) {
  if (grab_mouse_function) {
    grab = grab_mouse_function;
    grab_data = grab_mouse_data;
  }
  int kind = press_kind(event);
  if (!kind) {
    // Here -1 asks about any button.
    if (event->ButtonDown(-1)) return 0;  // presses of other buttons are not taken
    bool release = event->ButtonUp(-1);
    // Motion without a held button means that the release never arrived, so the sequence must not
    // go on.
    if (!event->Dragging() && !release) active_mouse_function = nullptr;
    if (!active_mouse_function) return Offer(&nyKeymap::ChainHandleMouse, object, event, grab, grab_data, -1, score);
    // While a "seq" mapping is active, drags and the release go straight to its function, without
    // lookup or score. The name is kept locally because the called function may change
    // active_mouse_function.
    char *name = active_mouse_function;
    int r;
    if (grab && grab(name, this, object, event, grab_data))
      r = 1;
    else
      r = CallFunction(name, object, event, false) ? 1 : 0;
    if (release) active_mouse_function = nullptr;
    return r;
  }
  // The same two passes as in ChainHandleKey.
  if (!prefix && try_state >= 0) {
    int r = Offer(&nyKeymap::ChainHandleMouse, object, event, grab, grab_data, 1, score);
    if (r > 0 || try_state > 0) return r;
    try_state = -1;
  } else if (prefix && try_state < 0) {
    return Offer(&nyKeymap::ChainHandleMouse, object, event, grab, grab_data, -1, score);
  }
  int down[4];
  mouse_modifiers(event, down);
  int code = ClickCode(event, kind, true);
  nyKeyEntry *e = FindKey(code, down, prefix, score);
  if (!e && code != kind) e = FindKey(kind, down, prefix, score);
  prefix = nullptr;
  if (e && !e->is_prefix) {
    // Set before Complete, so the function is already the active one while it handles the press.
    if (e->modifiers & nyKEYMOD_SEQ) active_mouse_function = e->function_name;
    return Complete(e, object, event, grab, grab_data);
  }
  int r = Offer(&nyKeymap::ChainHandleMouse, object, event, grab, grab_data, try_state, score);
  if (e) {
    prefix = e;
    return r > 0 ? r : -1;
  }
  if (r == 0 && grab_mouse_function && grab_mouse_function(nullptr, this, object, event, grab_mouse_data)) return 1;
  return r;
}

/* ------------------------------------------- sequences, grabs, chains */

void nyKeymap::BreakSequence() {
  prefix = nullptr;
  // The callback is cleared before it is called, so it runs once and may install a successor.
  if (break_function) {
    nyBreakSequenceFunction f = break_function;
    void *d = break_data;
    break_function = nullptr;
    break_data = nullptr;
    f(d);
  }
  for (int i = 0; i < chain_count; i++) chain[i]->BreakSequence();
}

// The replaced callback is told that its sequence is over, after the new one is in place. A null f
// thus fires and removes the current one.
void nyKeymap::SetBreakSequenceCallback(nyBreakSequenceFunction f, void *data) {
  nyBreakSequenceFunction old = break_function;
  void *old_data = break_data;
  break_function = f;
  break_data = data;
  if (old) old(old_data);
}

void nyKeymap::SetGrabKeyFunction(nyGrabFunction f, void *data) {
  grab_key_function = f;
  grab_key_data = data;
}

void nyKeymap::RemoveGrabKeyFunction() { SetGrabKeyFunction(nullptr, nullptr); }

void nyKeymap::SetGrabMouseFunction(nyGrabFunction f, void *data) {
  grab_mouse_function = f;
  grab_mouse_data = data;
}

void nyKeymap::RemoveGrabMouseFunction() { SetGrabMouseFunction(nullptr, nullptr); }

// Searches the chain at every depth; a map does not count as reaching itself.
bool nyKeymap::Reaches(nyKeymap *other) {
  for (int i = 0; i < chain_count; i++)
    if (chain[i] == other || chain[i]->Reaches(other)) return true;
  return false;
}

void nyKeymap::ChainToKeymap(nyKeymap *keymap, bool at_front) {
  // Refusing a link in either direction keeps the chain free of cycles, on which each recursive
  // walk here relies. Null, the map itself and a map already reachable are ignored silently.
  if (!keymap || keymap == this || Reaches(keymap) || keymap->Reaches(this)) return;
  nyKeymap **fresh = static_cast<nyKeymap **>(GC_native_new((chain_count + 1) * sizeof(nyKeymap *)));
  int k = 0;
  if (at_front) fresh[k++] = keymap;
  for (int i = 0; i < chain_count; i++) fresh[k++] = chain[i];
  if (!at_front) fresh[k++] = keymap;
  chain = fresh;
  chain_count = k;
}

// Removes a direct link only, keeping the order of the rest; a map that is not linked here changes
// nothing.
void nyKeymap::RemoveChainedKeymap(nyKeymap *keymap) {
  for (int i = 0; i < chain_count; i++) {
    if (chain[i] != keymap) continue;
    for (int j = i + 1; j < chain_count; j++) chain[j - 1] = chain[j];
    // Clearing the freed slot leaves no stale pointer in the array, which keeps its size.
    chain[--chain_count] = nullptr;
    return;
  }
}
