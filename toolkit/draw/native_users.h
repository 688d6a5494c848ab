// The drawing contexts that have a pen's or brush's native object
// selected. Contexts keep the last pen and brush they drew with selected;
// before the native object is deleted, each of them selects the null one
// in its place. The contexts are held weakly.
#ifndef TOOLKIT_DRAW_NATIVE_USERS_H
#define TOOLKIT_DRAW_NATIVE_USERS_H

class nyChildList;
class nyDC;

class nyNativeUsers {
 public:
  void Add(nyDC *dc);
  void Remove(nyDC *dc);
  // Each user lets the pen (or else the brush) go; then none is left.
  void ReleasePen();
  void ReleaseBrush();

 private:
  void Release(void (nyDC::*drop)());
  nyChildList *list_ = nullptr;
};

#endif
