/* Snip-class lists and editor-data-class lists (the two class tables of a
   stream's global header), editor data items and their classes, and the
   standard "nyloc" location data.

   List order is table order: snip classes take positions from 0, data
   classes from 1. The first class of a name stays; classes are never
   removed. */
#ifndef EDITOR_SNIP_CLASS_LIST_H
#define EDITOR_SNIP_CLASS_LIST_H

#include "toolkit/draw/list.h"

class nyEditorStream;
class nyEditorStreamIn;
class nyEditorStreamOut;
class nySnipClass;
class nyBufferData;

class nySnipClassList : public nyList {
 public:
  nySnipClassList();
  nySnipClass *Find(const char *name);
  /* 0-based; -1 when absent. */
  short FindPosition(nySnipClass *c);
  void Add(nySnipClass *c);
  int Number() const { return count; }
  nySnipClass *Nth(int n);
  static void ResetMaps(nyEditorStream *s);
  bool Write(nyEditorStreamOut *out);
  bool Read(nyEditorStreamIn *in);
  /* Reports a pending unknown class once. */
  nySnipClass *FindByPosition(nyEditorStream *s, short position);
};

class nyBufferDataClass : public nyObject {
 public:
  nyBufferDataClass();
  virtual nyBufferData *Read(nyEditorStreamIn *in) = 0;
  void SetClassname(const char *name);
  char *classname;
  int required;
};

/* An item of a chain; the head stands for the whole chain. */
class nyBufferData : public nyObject {
 public:
  nyBufferData();
  virtual bool Write(nyEditorStreamOut *out) = 0;
  nyBufferDataClass *dataclass;
  nyBufferData *next;
};

class nyBufferDataClassList : public nyList {
 public:
  nyBufferDataClassList();
  nyBufferDataClass *Find(const char *name);
  /* 1-based; 0 when absent. */
  short FindPosition(nyBufferDataClass *c);
  void Add(nyBufferDataClass *c);
  int Number() const { return count; }
  nyBufferDataClass *Nth(int n);
  bool Write(nyEditorStreamOut *out);
  bool Read(nyEditorStreamIn *in);
  nyBufferDataClass *FindByPosition(nyEditorStream *s, short position);
};

class nyLocationBufferDataClass : public nyBufferDataClass {
 public:
  nyLocationBufferDataClass();
  nyBufferData *Read(nyEditorStreamIn *in) override;
};

class nyLocationBufferData : public nyBufferData {
 public:
  nyLocationBufferData();
  bool Write(nyEditorStreamOut *out) override;
  float x, y;
};

extern nyLocationBufferDataClass *the_location_data_class;

nySnipClassList *nyMakeTheSnipClassList();
nyBufferDataClassList *nyMakeTheBufferDataClassList();

/* The current lists: those of the current eventspace through the source
   the runtime installs, else (no source, or it has no eventspace) one
   pair made on first use. */
nySnipClassList *get_the_snip_class_list();
nyBufferDataClassList *get_the_editor_data_class_list();
void nySetClassListSource(nySnipClassList *(*snips)(), nyBufferDataClassList *(*data)());

#endif
