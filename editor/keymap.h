/* Keymaps: key sequences written as keystrings ("c:x;c:s") mapped to
   function names, function names mapped to native functions, chaining to
   other keymaps, pending prefixes, grabs, and click counting.

   Invariants: every key entry with a given code is reachable from
   keys[code] through `next`, in the order entries were added; `prefix`,
   when set, is an entry of this keymap marked is_prefix; the chain holds
   no keymap twice and no keymap that reaches this one. Entries, names
   and the chain array live in collector memory. */
#ifndef EDITOR_KEYMAP_H
#define EDITOR_KEYMAP_H

#include "toolkit/draw/object.h"

class nyEvent;
class nyHashTable;
class nyKeyEvent;
class nyMouseEvent;
class nyKeymap;

typedef bool (*nyKeymapFunction)(void *object, nyEvent *event, void *data);
/* name is null when no mapping was found for the event. */
typedef bool (*nyGrabFunction)(const char *name, nyKeymap *keymap, void *object, nyEvent *event, void *data);
typedef void (*nyBreakSequenceFunction)(void *data);

/* Mouse codes of the key table: presses, double and triple clicks. */
enum {
  nyKEYCODE_RIGHT_BUTTON = -1,
  nyKEYCODE_LEFT_BUTTON = -2,
  nyKEYCODE_MIDDLE_BUTTON = -3,
  nyKEYCODE_RIGHT_DOUBLE = -4,
  nyKEYCODE_LEFT_DOUBLE = -5,
  nyKEYCODE_MIDDLE_DOUBLE = -6,
  nyKEYCODE_RIGHT_TRIPLE = -7,
  nyKEYCODE_LEFT_TRIPLE = -8,
  nyKEYCODE_MIDDLE_TRIPLE = -9,
};

/* Modifier bits of a key entry; bit 8 keeps the mapped mouse function for
   the rest of a drag. */
enum {
  nyKEYMOD_SHIFT_DOWN = 1 << 0,
  nyKEYMOD_SHIFT_UP = 1 << 1,
  nyKEYMOD_CONTROL_DOWN = 1 << 2,
  nyKEYMOD_CONTROL_UP = 1 << 3,
  nyKEYMOD_ALT_DOWN = 1 << 4,
  nyKEYMOD_ALT_UP = 1 << 5,
  nyKEYMOD_META_DOWN = 1 << 6,
  nyKEYMOD_META_UP = 1 << 7,
  nyKEYMOD_SEQ = 1 << 8,
  nyKEYMOD_MASK = 0xFF,
};

struct nyKeyEntry {
  int code;
  int score;  // 5 per modifier required up, 1 per modifier required down
  int modifiers;
  char *function_name;
  bool is_prefix;
  nyKeyEntry *prev;  // the entry of the previous key of the sequence
  nyKeyEntry *next;  // the next entry with the same code
};

struct nyKeymapFunctionEntry {
  char *name;
  nyKeymapFunction function;
  void *data;
};

class nyKeymap : public nyObject {
 public:
  nyKeymap();

  virtual bool HandleKeyEvent(void *object, nyKeyEvent *event);
  virtual bool HandleMouseEvent(void *object, nyMouseEvent *event);

  /* Raises a Scheme error for a malformed keystring or a conflict. */
  void MapFunction(const char *keystring, const char *name);
  void AddFunction(const char *name, nyKeymapFunction function, void *data);
  /* True when a function was found and called; without try_chained an
     unknown name raises a Scheme error. */
  bool CallFunction(const char *name, void *object, nyEvent *event, bool try_chained);

  void BreakSequence();
  void SetBreakSequenceCallback(nyBreakSequenceFunction f, void *data);
  void SetGrabKeyFunction(nyGrabFunction f, void *data);
  void RemoveGrabKeyFunction();
  void SetGrabMouseFunction(nyGrabFunction f, void *data);
  void RemoveGrabMouseFunction();

  void ChainToKeymap(nyKeymap *keymap, bool prefix);
  void RemoveChainedKeymap(nyKeymap *keymap);

  int GetDoubleClickInterval() const { return double_click_interval; }
  void SetDoubleClickInterval(int ms) { double_click_interval = ms; }

  bool HasPendingPrefix() const { return prefix != nullptr; }

  nyHashTable *functions;
  nyHashTable *keys;
  int chain_count;
  nyKeymap **chain;
  int double_click_interval;
  int last_button;
  int click_count;
  long last_time;
  float last_x, last_y;
  nyKeyEntry *prefix;
  char *active_mouse_function;
  nyGrabFunction grab_key_function;
  void *grab_key_data;
  nyGrabFunction grab_mouse_function;
  void *grab_mouse_data;
  nyBreakSequenceFunction break_function;
  void *break_data;

 private:
  int ChainHandleKey(void *object, nyKeyEvent *event, nyGrabFunction grab, void *grab_data, int try_state, int score);
  int ChainHandleMouse(void *object, nyMouseEvent *event, nyGrabFunction grab, void *grab_data, int try_state,
                       int score);
  /* Offers the event to the chained keymaps through step; the first
     that takes it wins, else -1 when one has a prefix pending, else 0. */
  template <typename E>
  int Offer(int (nyKeymap::*step)(void *, E *, nyGrabFunction, void *, int, int), void *object, E *event,
            nyGrabFunction grab, void *grab_data, int try_state, int score);
  int Complete(nyKeyEntry *entry, void *object, nyEvent *event, nyGrabFunction grab, void *grab_data);
  nyKeyEntry *FindKey(int code, int mods, nyKeyEntry *prefix_entry, int score);
  nyKeyEntry *FindKey(int code, const int *down, nyKeyEntry *prefix_entry, int score);
  nyKeyEntry *Enter(int code, const int *mods, bool seq, nyKeyEntry *prev, bool is_prefix, const char *name);
  int BestKeyScore(nyKeyEvent *event);
  int BestMouseScore(nyMouseEvent *event);
  int ClickCode(nyMouseEvent *event, int kind, bool update);
  void ClearPrefixesBelow();
  bool Reaches(nyKeymap *other);
};

/* Code of a key name of the table (case folded), or 0 when unknown. */
int nyKeymapCodeOfName(const char *name, bool *seq = nullptr);
/* The name that writes a code in messages, or null. */
const char *nyKeymapNameOfCode(int code);

#endif
