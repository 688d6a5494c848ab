/* The text editor's string search: a linear matcher over the raw
   characters of a span, forward or backward, with optional case folding;
   matches never overlap. */
#include <cctype>
#include <cstring>

#include "editor/media_edit.h"
#include "gc.h"

// Searches with a Knuth-Morris-Pratt matcher, so the text is read once whatever the pattern. A
// backward search uses the same loop, with both pattern and text read from their ends. FindString
// stops at the first match, while FindStringAll lets find_core fill a growing array; both pass
// their raw arguments on, and find_core resolves negative bounds and clamps them to the text.
static char fold(char c, bool case_sensitive) {
  return case_sensitive ? c : static_cast<char>(tolower(static_cast<unsigned char>(c)));
}

// Returns the first match in search order, or -1 for none or for unusable input. With first_only
// it returns before storing, so results may then be null and count stays 0.
int nyMediaEdit::find_core(const char *str, int direction, int start, int end, int **results, int *count,
                           bool first_only, bool get_start, bool case_sensitive) {
  *count = 0;
  if (State(nyEDIT_READ_LOCKED) || !str) return -1;
  bool forward = direction >= 0;
  if (start < 0) start = start_pos;
  if (end < 0) end = forward ? len : 0;
  if (start > len) start = len;
  if (end > len) end = len;
  int span = forward ? end - start : start - end;
  int n = static_cast<int>(strlen(str));
  if (span < 0 || n == 0) return -1;

  // The pattern in search order, and its failure table.
  char *pat = static_cast<char *>(GC_alloc_ptrfree(n + 1));
  for (int i = 0; i < n; i++) pat[i] = fold(str[forward ? i : n - 1 - i], case_sensitive);
  int *fail = static_cast<int *>(GC_alloc_ptrfree(sizeof(int) * (n + 1)));
  // fail[i] is the length of the longest proper prefix of the pattern that also ends its first i
  // characters, with -1 to stop the fallback. For "aab" the table is -1, 0, 1, 0.
  fail[0] = -1;
  for (int i = 1, k = -1; i <= n; i++) {
    while (k >= 0 && pat[k] != pat[i - 1]) k = fail[k];
    fail[i] = ++k;
  }

  int lo = forward ? start : end;
  int text_len = 0;
  char *text = GetText(lo, lo + span, false, false, &text_len);
  int capacity = 0, found = -1;
  for (int i = 0, k = 0; i < text_len; i++) {
    char c = fold(text[forward ? i : text_len - 1 - i], case_sensitive);
    while (k >= 0 && pat[k] != c) k = fail[k];
    if (++k < n) continue;
    k = 0;                                                         // start afresh: no overlaps
    int first = forward ? lo + i - n + 1 : lo + text_len - 1 - i;  // lowest position of the match
    // The start is the side that the search meets first, so it is the higher end when going
    // backward. For "ab" found at 1 to 3, forward gives start 1 and end 3, backward gives start 3
    // and end 1.
    int pos = forward ? (get_start ? first : first + n) : (get_start ? first + n : first);
    if (first_only) return pos;
    if (*count == capacity) {
      capacity = capacity ? 2 * capacity : 10;
      int *a = static_cast<int *>(GC_alloc_ptrfree(sizeof(int) * capacity));
      if (*count) memcpy(a, *results, sizeof(int) * *count);
      *results = a;
    }
    (*results)[(*count)++] = pos;
    if (found < 0) found = pos;
  }
  return found;
}

int nyMediaEdit::FindString(const char *str, int direction, int start, int end, bool get_start, bool case_sensitive) {
  int count = 0;
  return find_core(str, direction, start, end, nullptr, &count, true, get_start, case_sensitive);
}

int *nyMediaEdit::FindStringAll(const char *str, int *count, int direction, int start, int end, bool get_start,
                                bool case_sensitive) {
  *count = 0;
  // These checks repeat those of find_core so that unusable input gives null, while a valid search
  // without matches gives a non-null array and a count of 0.
  if (State(nyEDIT_READ_LOCKED) || !str || !*str) return nullptr;
  bool forward = direction >= 0;
  int s = start < 0 ? start_pos : start, e = end < 0 ? (forward ? len : 0) : end;
  if (s > len) s = len;
  if (e > len) e = len;
  if ((forward ? e - s : s - e) < 0) return nullptr;
  int *results = static_cast<int *>(GC_alloc_ptrfree(sizeof(int)));
  find_core(str, direction, start, end, &results, count, false, get_start, case_sensitive);
  return results;
}
