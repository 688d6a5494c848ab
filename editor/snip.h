/* Snips, the items an editor is made of, and snip classes, which read
   them back from streams.

   A snip is free (no admin, no links) or owned by one editor. Only the
   owning editor changes an owned snip's links, style and admin; it sets
   SNIP_RELEASING while it takes the snip out, and clears SNIP_OWNED when
   the snip leaves it for good. */
#ifndef EDITOR_SNIP_H
#define EDITOR_SNIP_H

#include "toolkit/draw/object.h"

class nyDC;
class nyCursor;
class nyMouseEvent;
class nyKeyEvent;
class nyEditorStreamIn;
class nyEditorStreamOut;
class nySnipAdmin;
class nySnipClass;
class nyStyle;
struct nyMediaLine;

enum : int {
  SNIP_IS_TEXT = 0x0001,
  SNIP_CAN_APPEND = 0x0002,
  SNIP_INVISIBLE = 0x0004,
  SNIP_NEWLINE = 0x0008,
  SNIP_HARD_NEWLINE = 0x0010,
  SNIP_HANDLES_EVENTS = 0x0020,
  SNIP_WIDTH_DEPENDS_ON_X = 0x0040,
  SNIP_HEIGHT_DEPENDS_ON_Y = 0x0080,
  SNIP_WIDTH_DEPENDS_ON_Y = 0x0100,
  SNIP_HEIGHT_DEPENDS_ON_X = 0x0200,
  SNIP_USES_BUFFER_PATH = 0x0800,
  // Internal: the owner is changing the snip itself; no notices to the admin.
  SNIP_SPLITTING = 0x1000,
  // Internal: the snip belongs to an editor.
  SNIP_OWNED = 0x2000,
  // Internal: the owner is taking the snip out.
  SNIP_RELEASING = 0x4000,
  SNIP_OWNER_BITS = SNIP_SPLITTING | SNIP_OWNED | SNIP_RELEASING,
};

/* Caret states passed to Draw. */
enum { SNIP_DRAW_NO_CARET = 0, SNIP_DRAW_SHOW_INACTIVE_CARET = 1, SNIP_DRAW_SHOW_CARET = 2 };

class nySnip : public nyObject {
 public:
  nySnip();
  ~nySnip() override;

  virtual void SetAdmin(nySnipAdmin *a);
  virtual void OnEvent(nyDC *dc, float x, float y, float ex, float ey, nyMouseEvent *e);
  virtual void OnChar(nyDC *dc, float x, float y, float ex, float ey, nyKeyEvent *e);
  virtual nyCursor *AdjustCursor(nyDC *dc, float x, float y, float ex, float ey, nyMouseEvent *e);
  virtual void OwnCaret(bool own);
  virtual void BlinkCaret(nyDC *dc, float x, float y);
  virtual void DoEditOperation(int op, bool recursive, long time);
  virtual bool CanDoEditOperation(int op, bool recursive);
  virtual void ReservedOperation(int, int);
  virtual bool Match(nySnip *other);
  virtual void SizeCacheInvalid();
  virtual void GetExtent(nyDC *dc, float x, float y, float *w, float *h, float *descent, float *space, float *lspace,
                         float *rspace);
  virtual float PartialOffset(nyDC *dc, float x, float y, int offset);
  virtual void Draw(nyDC *dc, float x, float y, float left, float top, float right, float bottom, float dx, float dy,
                    int caret);
  virtual void Split(int position, nySnip **first, nySnip **second);
  virtual nySnip *MergeWith(nySnip *prev);
  /* A new NUL-terminated string. */
  virtual char *GetText(int offset, int num, bool flat, int *length);
  virtual void GetTextInto(char *buffer, int offset, int num);
  virtual nySnip *Copy();
  virtual void Write(nyEditorStreamOut *out);
  virtual bool Resize(float w, float h);
  virtual long GetNumScrollSteps();
  virtual long FindScrollStep(float y);
  virtual float GetScrollStepOffset(long step);

  nySnip *Next() const { return next; }
  nySnip *Previous() const { return prev; }
  nySnipAdmin *GetAdmin() const { return admin; }
  void SetCount(int n);
  int GetCount() const { return count; }
  void SetFlags(int f);
  int GetFlags() const { return flags; }
  void SetStyle(nyStyle *s);
  nyStyle *GetStyle() const { return style; }
  nySnipClass *GetSnipclass() const { return snipclass; }
  void SetSnipclass(nySnipClass *c) { snipclass = c; }
  bool IsOwned() const { return (flags & SNIP_OWNED) != 0; }
  bool ReleaseFromOwner();
  void CopySettingsTo(nySnip *other);

  // The owner's links; kept by the editor that owns the snip.
  nySnip *prev;
  nySnip *next;
  nyMediaLine *line;
  nySnipAdmin *admin;
  int count;
  int flags;
  nySnipClass *snipclass;
  nyStyle *style;
};

/* The base of the engine's own snips (text, image, editor). */
class nyInternalSnip : public nySnip {
 public:
  nyInternalSnip() = default;
};

/* A doubly linked chain of snips from *first to *last: snip goes in front
   of next (at the end when next is null), or leaves the chain. */
void nyLinkSnipBefore(nySnip **first, nySnip **last, nySnip *snip, nySnip *next);
void nyUnlinkSnip(nySnip **first, nySnip **last, nySnip *snip);

class nySnipClass : public nyObject {
 public:
  nySnipClass();
  virtual nySnip *Read(nyEditorStreamIn *in) = 0;
  virtual bool ReadHeader(nyEditorStreamIn *in);
  virtual bool WriteHeader(nyEditorStreamOut *out);

  const char *GetClassname() const { return classname; }
  void SetClassname(const char *name);
  int GetVersion() const { return version; }
  void SetVersion(int v) { version = v; }
  /* The version of this class that the stream being read recorded; 0 when
     its table has no usable entry for it. */
  int ReadingVersion(nyEditorStreamIn *in);

  char *classname;
  int version;
  int required;
};

#endif
