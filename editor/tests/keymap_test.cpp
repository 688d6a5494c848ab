/* Keymaps: keystrings and their modifiers, scores, chains, prefixes,
   grabs, click counting, drags, and the Scheme errors with their texts. */
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "editor/keymap.h"
#include "toolkit/draw/settings.h"
#include "editor/tests/scheme_env.h"
#include "editor/tests/temp_settings.h"
#include "toolkit/windows/event.h"

namespace {

// A callback for the tests whose data is a plain string rather than the fixture. Returning true
// reports the event as handled, and the drag test relies on that result coming back through Mouse.
bool record(void *, nyEvent *, void *data) {
  *static_cast<std::string *>(data) += "call; ";
  return true;
}

// The fixture passes itself as the object of each event, so Named can cast it back and append to
// log. GoogleTest builds a new fixture for each test, so log starts empty there; a test that
// checks several keymaps clears it in between.
class KeymapTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite builds a keymap.
  static void SetUpTestSuite() { editor_test_env(); }

  /* Each named function appends "name; " to the log. */
  void Functions(nyKeymap *k, std::initializer_list<const char *> names) {
    // Each name gets its own heap string because the keymap is handed a pointer as callback data,
    // which has to stay valid after this loop ends.
    for (const char *n : names) k->AddFunction(n, &KeymapTest::Named, new std::string(n));
  }
  // Static so that it can serve as a plain function pointer. The object must be a KeymapTest, so
  // events and CallFunction calls that reach it have to pass this.
  static bool Named(void *object, nyEvent *, void *data) {
    static_cast<KeymapTest *>(object)->log += *static_cast<std::string *>(data) + "; ";
    return true;
  }
  // The flags go in the order shift, control, alt, meta, so Key(k, 'x', false, true) is control-x.
  // The result is whatever the keymap returns. The time matters where keys and clicks are mixed.
  bool Key(nyKeymap *k, long code, bool shift = false, bool control = false, bool alt = false, bool meta = false,
           long time = 0) {
    nyKeyEvent e(nyEVENT_CHAR);
    e.key_code = code;
    e.shift_down = shift;
    e.control_down = control;
    e.alt_down = alt;
    e.meta_down = meta;
    e.time_stamp = time;
    return k->HandleKeyEvent(this, &e);
  }
  // The default position is the same for each call, so repeated presses count as being at one
  // place unless a test moves them. A motion event needs left_held to look like part of a drag.
  bool Mouse(nyKeymap *k, int type, long time, float x = 10, float y = 10, bool left_held = false) {
    nyMouseEvent e(type);
    e.time_stamp = time;
    e.x = x;
    e.y = y;
    e.left_down = left_held;
    return k->HandleMouseEvent(this, &e);
  }
  std::string log;
};

TEST_F(KeymapTest, PrefixSequenceWaitsForItsSecondKey) {
  nyKeymap *k = new nyKeymap;
  Functions(k, {"save"});
  k->MapFunction("c:x;c:s", "save");
  // The first key of a sequence counts as handled although no function has run yet.
  EXPECT_TRUE(Key(k, 'x', false, true));
  EXPECT_TRUE(k->HasPendingPrefix());
  EXPECT_TRUE(Key(k, 306));  // shift alone keeps the sequence
  EXPECT_TRUE(k->HasPendingPrefix());
  EXPECT_TRUE(Key(k, 's', false, true));
  EXPECT_EQ(log, "save; ");
  EXPECT_FALSE(k->HasPendingPrefix());
  // Control-s alone, and after a key that broke the sequence, maps nothing.
  EXPECT_FALSE(Key(k, 's', false, true));
  EXPECT_TRUE(Key(k, 'x', false, true));
  // An unmapped key in the middle of a sequence is not handled and also drops the pending prefix.
  // If the prefix survived, the control-s that follows would call save a second time.
  EXPECT_FALSE(Key(k, 'q'));
  EXPECT_FALSE(Key(k, 's', false, true));
  EXPECT_EQ(log, "save; ");
}

// One keystring tried against one key event; matches is both the expected result of Key and
// whether the function runs.
struct KeystringCase {
  const char *keystring;
  long code;
  bool shift, control;
  bool matches;
};

// A modifier that isn't named is ignored, so "x" matches with shift and control held. A leading
// colon refuses the unnamed ones, so ":a" fails with control, and ~ refuses just its own modifier.
// "C:X" and " c: x" show that case in modifier names and spaces don't matter.
TEST_F(KeymapTest, KeystringModifiersDecideWhichEventsMatch) {
  const KeystringCase cases[] = {
      {"A", 'A', true, false, true},     {"A", 'a', false, false, false},      {"s:a", 'A', true, false, true},
      {"s:a", 'a', false, false, false}, {"~s:A", 'A', true, false, true},     {":a", 'a', false, false, true},
      {":a", 'a', false, true, false},   {"~c:x", 'x', false, false, true},    {"~c:x", 'x', false, true, false},
      {"x", 'x', true, true, true},      {"d:x", 'x', false, false, false},    {"~d:x", 'x', false, false, true},
      {"C:X", 'X', true, true, true},    {" c: x", 'x', false, true, true},    {"semicolon", ';', false, false, true},
      {"F12", 352, false, false, true},  {"numpad3", 328, false, false, true}, {"esc", 27, false, false, true},
  };
  for (const KeystringCase &c : cases) {
    // A new keymap for each row, since mappings stay: an earlier "x" row would otherwise answer
    // for a later "~c:x" one.
    nyKeymap *k = new nyKeymap;
    Functions(k, {"f"});
    k->MapFunction(c.keystring, "f");
    log.clear();
    EXPECT_EQ(Key(k, c.code, c.shift, c.control), c.matches) << c.keystring;
    EXPECT_EQ(log, c.matches ? "f; " : "") << c.keystring;
  }
}

// The best match wins wherever it sits in the chain. Plain a goes to ":a" in shared, although top
// maps "a" itself; with control held ":a" no longer matches and top's "a" takes over. In the same
// way "~c:x" beats "x" until control is down.
TEST_F(KeymapTest, MostSpecificMappingWinsAcrossTheChain) {
  nyKeymap *top = new nyKeymap, *shared = new nyKeymap;
  Functions(top, {"plain", "bare"});
  Functions(shared, {"strict", "upctl"});
  top->MapFunction("a", "plain");
  shared->MapFunction(":a", "strict");  // score 20
  top->MapFunction("x", "bare");
  shared->MapFunction("~c:x", "upctl");  // score 5
  top->ChainToKeymap(shared, false);
  Key(top, 'a');
  Key(top, 'a', false, true);
  Key(top, 'x');
  Key(top, 'x', false, true);
  EXPECT_EQ(log, "strict; plain; upctl; bare; ");
}

TEST_F(KeymapTest, ChainedPrefixesAndFunctionLookup) {
  nyKeymap *top = new nyKeymap, *shared = new nyKeymap;
  Functions(shared, {"save"});
  shared->MapFunction("c:x;c:s", "save");
  top->ChainToKeymap(shared, true);
  EXPECT_TRUE(Key(top, 'x', false, true));
  // The pending state is kept in the keymap that owns the sequence, even though the key was given
  // to top.
  EXPECT_TRUE(shared->HasPendingPrefix());
  EXPECT_TRUE(Key(top, 's', false, true));
  EXPECT_EQ(log, "save; ");

  // Calling by name reaches chained keymaps only when asked to.
  nyEvent *none = nullptr;
  EXPECT_TRUE(top->CallFunction("save", this, none, true));
  EXPECT_FALSE(top->CallFunction("missing", this, none, true));

  // Cycles and duplicates are refused; removal keeps the rest in order.
  nyKeymap *third = new nyKeymap;
  // This would close a loop, since top already chains to shared. It is ignored without an error,
  // and so is the duplicate on the next line, which is why the counts stay at 0 and 1.
  shared->ChainToKeymap(top, false);
  top->ChainToKeymap(shared, false);
  EXPECT_EQ(shared->chain_count, 0);
  EXPECT_EQ(top->chain_count, 1);
  top->ChainToKeymap(third, false);
  shared->ChainToKeymap(third, false);  // reachable from top already, but not from shared
  top->ChainToKeymap(third, true);
  EXPECT_EQ(top->chain_count, 2);
  top->RemoveChainedKeymap(shared);
  ASSERT_EQ(top->chain_count, 1);
  EXPECT_EQ(top->chain[0], third);
  // Removing a keymap that is no longer in the chain does nothing.
  top->RemoveChainedKeymap(shared);
  EXPECT_EQ(top->chain_count, 1);
}

// A null second means that mapping first must already raise the error.
struct ErrorCase {
  const char *first, *second;
  const char *message;
};

// Parts are numbered from 1. Conflict messages spell the key in a normal form, not as typed:
// "~s:m:c:q" comes back as "m:c:~s:q" and "delete" as "del". Modifier order therefore doesn't make
// a different key, and neither does the seq suffix, as the last row shows.
TEST_F(KeymapTest, BadKeystringsRaiseSchemeErrors) {
  std::string long_name(300, 'q');
  // The message quotes only the first 100 characters of a long keystring.
  std::string long_message = "keymap: bad keyname in keystring: \"" + long_name.substr(0, 100) + "\", part 1";
  const ErrorCase cases[] = {
      {"c:", nullptr, "keymap: no non-modifier key in keystring: \"c:\", part 1"},
      {"c:x;foo", nullptr, "keymap: bad keyname in keystring: \"c:x;foo\", part 2"},
      {"q:x", nullptr, "keymap: bad modifier in keystring: \"q:x\", part 1"},
      {"c:x;;s", nullptr, "keymap: no non-modifier key in keystring: \"c:x;;s\", part 2"},
      {"c:x;", "c:x", "keymap: \"c:x\" is already mapped as a prefix key"},
      {"numpad0", nullptr, "keymap: bad keyname in keystring: \"numpad0\", part 1"},
      {long_name.c_str(), nullptr, long_message.c_str()},
      {"c:x;c:s", "c:x", "keymap: \"c:x\" is already mapped as a prefix key"},
      {"c:x", "c:x;c:s", "keymap: \"c:x\" is already mapped as a non-prefix key"},
      {"~s:m:c:q", "m:~s:c:q;z", "keymap: \"m:c:~s:q\" is already mapped as a non-prefix key"},
      {"delete", "delete;x", "keymap: \"del\" is already mapped as a non-prefix key"},
      {"leftbutton;x", "leftbuttonseq", "keymap: \"leftbuttonseq\" is already mapped as a prefix key"},
  };
  for (const ErrorCase &c : cases) {
    nyKeymap *k = new nyKeymap;
    std::string message = scheme_error_of([&] {
      // No function named "f" is ever added here; mapping doesn't check the name, so the errors
      // come from the keystrings alone.
      k->MapFunction(c.first, "f");
      if (c.second) k->MapFunction(c.second, "f");
    });
    EXPECT_EQ(message, c.message) << c.first;
  }
  // Parts mapped before the error stay.
  nyKeymap *k = new nyKeymap;
  scheme_error_of([&] { k->MapFunction("c:x;foo", "f"); });
  EXPECT_TRUE(Key(k, 'x', false, true));
  EXPECT_TRUE(k->HasPendingPrefix());
}

TEST_F(KeymapTest, PressingAKeyWhoseFunctionIsMissingRaises) {
  nyKeymap *top = new nyKeymap, *shared = new nyKeymap;
  Functions(shared, {"save"});
  top->ChainToKeymap(shared, false);
  // The mapping's function is looked up in the keymap that holds the mapping, not along its chain,
  // so the press raises instead of calling save.
  top->MapFunction("c:s", "save");  // only the chained keymap knows "save"
  EXPECT_EQ(scheme_error_of([&] { Key(top, 's', false, true); }), "keymap: no function \"save\"");
  EXPECT_EQ(scheme_error_of([&] { top->CallFunction("gone", this, nullptr, false); }), "keymap: no function \"gone\"");
  EXPECT_EQ(log, "");
}

// The interval runs from the previous press, not the first: 1600 is 600 ms after 1000 but only 300
// ms after 1300, so it still makes a triple.
TEST_F(KeymapTest, ClicksAtOnePlaceWithinTheIntervalCount) {
  nyKeymap *k = new nyKeymap;
  EXPECT_EQ(k->GetDoubleClickInterval(), 500);
  Functions(k, {"single", "double", "triple"});
  k->MapFunction("leftbutton", "single");
  k->MapFunction("leftbuttondouble", "double");
  k->MapFunction("leftbuttontriple", "triple");
  Mouse(k, nyEVENT_LEFT_DOWN, 1000);
  Mouse(k, nyEVENT_LEFT_DOWN, 1300);
  Mouse(k, nyEVENT_LEFT_DOWN, 1600);
  Mouse(k, nyEVENT_LEFT_DOWN, 2200);          // 600 ms later: a new count
  Mouse(k, nyEVENT_LEFT_DOWN, 2300, 11, 10);  // elsewhere
  // The z isn't mapped to anything, yet it resets the count; without it the press at 2400 would be
  // a double.
  Key(k, 'z', false, false, false, false, 2350);
  Mouse(k, nyEVENT_LEFT_DOWN, 2400, 11, 10);  // a key came between
  EXPECT_EQ(log, "single; double; triple; single; single; single; ");

  // A double click with only the single click mapped calls it twice.
  nyKeymap *plain = new nyKeymap;
  Functions(plain, {"single"});
  plain->MapFunction("leftbutton", "single");
  log.clear();
  Mouse(plain, nyEVENT_LEFT_DOWN, 100);
  Mouse(plain, nyEVENT_LEFT_DOWN, 200);
  EXPECT_EQ(log, "single; single; ");
}

/* The setting is read once per process, so this runs only in a process of
   its own (the editor_click_setting test), before any keymap exists. */
TEST_F(KeymapTest, DISABLED_TheDoubleClickTimeSettingSetsTheInterval) {
  std::string path = write_temp_settings("editor-clicks-", "[tolvin]\ndoubleClickTime=200\n");
  ASSERT_NE(path, "");
  // Has to come before the first keymap is built, because that is when the setting is read.
  nySetResourceFile(path.c_str());
  nyKeymap *k = new nyKeymap;
  DeleteFileA(path.c_str());
  nySetResourceFile(nullptr);
  EXPECT_EQ(k->GetDoubleClickInterval(), 200);
  EXPECT_EQ((new nyKeymap)->GetDoubleClickInterval(), 200);  // kept once read

  Functions(k, {"single", "double"});
  k->MapFunction("leftbutton", "single");
  k->MapFunction("leftbuttondouble", "double");
  Mouse(k, nyEVENT_LEFT_DOWN, 1000);
  Mouse(k, nyEVENT_LEFT_DOWN, 1300);  // slower than 200 ms: a new click
  // Only 150 ms after the press at 1300, which had started a new count, so this one is a double.
  Mouse(k, nyEVENT_LEFT_DOWN, 1450);
  EXPECT_EQ(log, "single; single; double; ");
}

TEST_F(KeymapTest, SequenceMouseFunctionKeepsTheDrag) {
  nyKeymap *k = new nyKeymap;
  std::string calls;
  k->AddFunction("drag", record, &calls);
  k->MapFunction("leftbuttonseq", "drag");
  EXPECT_TRUE(Mouse(k, nyEVENT_LEFT_DOWN, 10));
  EXPECT_TRUE(Mouse(k, nyEVENT_MOTION, 20, 30, 30, true));
  EXPECT_TRUE(Mouse(k, nyEVENT_MOTION, 30, 40, 30, true));
  EXPECT_TRUE(Mouse(k, nyEVENT_LEFT_UP, 40, 40, 30));
  // The release ended the drag, so this motion is refused even though it reports the button as
  // held.
  EXPECT_FALSE(Mouse(k, nyEVENT_MOTION, 50, 50, 30, true));
  EXPECT_EQ(calls, "call; call; call; call; ");

  // Without seq the press alone is taken.
  nyKeymap *once = new nyKeymap;
  calls.clear();
  once->AddFunction("press", record, &calls);
  once->MapFunction("leftbutton", "press");
  Mouse(once, nyEVENT_LEFT_DOWN, 10);
  EXPECT_FALSE(Mouse(once, nyEVENT_MOTION, 20, 30, 30, true));
  EXPECT_EQ(calls, "call; ");
}

// What a grab saw, and the answer it gives: true ends the handling there, false lets the mapped
// function run.
struct GrabLog {
  std::string seen;
  bool take;
};

bool grab(const char *name, nyKeymap *, void *, nyEvent *, void *data) {
  GrabLog *g = static_cast<GrabLog *>(data);
  g->seen += std::string(name ? name : "(none)") + "; ";
  return g->take;
}

TEST_F(KeymapTest, GrabsSeeKeysFirst) {
  nyKeymap *k = new nyKeymap;
  Functions(k, {"f"});
  k->MapFunction("a", "f");
  GrabLog g{"", true};
  k->SetGrabKeyFunction(grab, &g);
  EXPECT_TRUE(Key(k, 'a'));
  EXPECT_TRUE(Key(k, 'b'));  // unmapped: offered with no name, and taken
  EXPECT_EQ(g.seen, "f; (none); ");
  EXPECT_EQ(log, "");
  g.take = false;
  // The grab declines, so the mapped function runs for a, while b has no mapping to fall back on
  // and stays unhandled.
  EXPECT_TRUE(Key(k, 'a'));
  EXPECT_FALSE(Key(k, 'b'));
  EXPECT_EQ(log, "f; ");
  k->RemoveGrabKeyFunction();
  g.seen.clear();
  Key(k, 'a');
  EXPECT_EQ(g.seen, "");

  // A chained keymap's mapping found through a top keymap with a grab
  // goes to that grab.
  nyKeymap *top = new nyKeymap;
  GrabLog tg{"", true};
  top->SetGrabKeyFunction(grab, &tg);
  top->ChainToKeymap(k, false);
  log.clear();
  EXPECT_TRUE(Key(top, 'a'));
  EXPECT_EQ(tg.seen, "f; ");
  EXPECT_EQ(log, "");
}

void count_break(void *data) { ++*static_cast<int *>(data); }

// Breaking top also breaks the prefix pending in shared and calls the callbacks of both. The
// second break leaves the two counts at 1.
TEST_F(KeymapTest, BreakSequenceTellsTheCallbackOnce) {
  nyKeymap *top = new nyKeymap, *shared = new nyKeymap;
  Functions(shared, {"save"});
  shared->MapFunction("c:x;c:s", "save");
  top->ChainToKeymap(shared, false);
  int first = 0, second = 0, chained = 0;
  top->SetBreakSequenceCallback(count_break, &first);
  top->SetBreakSequenceCallback(count_break, &second);
  EXPECT_EQ(first, 1);  // replacing calls the old callback
  shared->SetBreakSequenceCallback(count_break, &chained);
  Key(top, 'x', false, true);
  top->BreakSequence();
  EXPECT_FALSE(shared->HasPendingPrefix());
  top->BreakSequence();
  EXPECT_EQ(second, 1);
  EXPECT_EQ(chained, 1);
  // With the prefix gone, control-s is an ordinary unmapped key again.
  EXPECT_FALSE(Key(top, 's', false, true));
}

}  // namespace
