/* nyStringList: copies in, lookups by pointer or equal text. */
#include "toolkit/draw/string_list.h"

#include <string.h>

#include "gc.h"
#include "toolkit/draw/string_utils.h"

nyStringList::nyStringList() { type_number = nyTYPE_STRING_LIST; }

/* The strings are collected; only the nodes are let go. */
nyStringList::~nyStringList() { Clear(); }

nyNode *nyStringList::Add(const char *s) { return Append(nyCopyString(s)); }

nyNode *nyStringList::FindString(const char *s) const {
  for (nyNode *node = first; node; node = node->next) {
    const char *t = (const char *)node->data;
    if (t == s || (t && s && strcmp(t, s) == 0)) return node;
  }
  return nullptr;
}

void nyStringList::Delete(const char *s) {
  nyNode *node = FindString(s);
  if (!node) return;
  bool owned = owns_data;
  owns_data = false; /* the data is a string, not a toolkit object */
  DeleteNode(node);
  owns_data = owned;
}

char **nyStringList::ListToArray(bool copy) const {
  char **array = (char **)GC_alloc(sizeof(char *) * (count > 0 ? count : 1));
  int i = 0;
  for (nyNode *node = first; node; node = node->next, i++)
    array[i] = copy ? nyCopyString((const char *)node->data) : (char *)node->data;
  return array;
}

int nyStringList::Member(const char *s) const { return FindString(s) ? 1 : 0; }
