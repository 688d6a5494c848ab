/* nyStringList: a list whose node data are copied strings. */
#ifndef TOOLKIT_DRAW_STRING_LIST_H
#define TOOLKIT_DRAW_STRING_LIST_H

#include "toolkit/draw/list.h"

class nyStringList : public nyList {
 public:
  nyStringList();
  ~nyStringList() override;

  nyNode *Add(const char *s); /* appends a copy */
  void Delete(const char *s); /* the first node of that pointer or text */
  char **ListToArray(bool copy) const;
  int Member(const char *s) const; /* by pointer or equal text */

 private:
  nyNode *FindString(const char *s) const;
};

#endif
