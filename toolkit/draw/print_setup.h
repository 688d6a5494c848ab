// The settings of PostScript output (nyPsSetup) and the paper database.
#ifndef TOOLKIT_DRAW_PRINT_SETUP_H
#define TOOLKIT_DRAW_PRINT_SETUP_H

#include "toolkit/draw/list.h"
#include "toolkit/draw/object.h"

enum { nyPS_PORTRAIT = 0, nyPS_LANDSCAPE = 1 };
enum { nyPS_PRINTER = 0, nyPS_FILE = 1, nyPS_PREVIEW = 2 };

// Strings are collected copies owned by the setup, or null.
class nyPsSetup : public nyObject {
 public:
  char *printer_command;
  char *preview_command;
  char *printer_options;
  char *output_file = nullptr;
  int orientation = nyPS_PORTRAIT;
  float scaling_x = 1, scaling_y = 1;
  float translation_x = 0, translation_y = 0;
  int mode = nyPS_FILE;
  char *afm_path;  // starts as the first path ever set in the process
  char *paper_name;
  int level2 = 1;
  int editor_margin_x = 20, editor_margin_y = 20;
  float margin_x = 16, margin_y = 16;

  nyPsSetup();

  void SetCommand(const char *s);
  void SetPreviewCommand(const char *s);
  void SetOptions(const char *s);
  void SetFile(const char *s);
  void SetPaperName(const char *s);
  void SetAFMPath(const char *s);
  // File mode unless the printer or preview mode has its command.
  void SetMode(int mode);
  void SetOrientation(int o) { orientation = o; }
  void SetScaling(float x, float y) { scaling_x = x, scaling_y = y; }
  void SetTranslation(float x, float y) { translation_x = x, translation_y = y; }
  void SetMargin(float x, float y) { margin_x = x, margin_y = y; }
  void SetEditorMargin(int x, int y) { editor_margin_x = x, editor_margin_y = y; }
  void SetLevel2(int flag) { level2 = flag; }

  const char *GetCommand() const { return printer_command; }
  const char *GetPreviewCommand() const { return preview_command; }
  const char *GetOptions() const { return printer_options; }
  const char *GetFile() const { return output_file; }
  const char *GetPaperName() const { return paper_name; }
  const char *GetAFMPath() const { return afm_path; }
  int GetMode() const { return mode; }
  int GetOrientation() const { return orientation; }
  void GetScaling(float *x, float *y) const { *x = scaling_x, *y = scaling_y; }
  void GetTranslation(float *x, float *y) const { *x = translation_x, *y = translation_y; }
  void GetMargin(float *x, float *y) const { *x = margin_x, *y = margin_y; }
  void GetEditorMargin(int *x, int *y) const { *x = editor_margin_x, *y = editor_margin_y; }
  int GetLevel2() const { return level2; }

  // Everything but the output file and the margins.
  void CopyFrom(nyPsSetup *other);
};

class nyPaperType : public nyObject {
 public:
  int width_mm, height_mm;
  int width_points, height_points;
  char *name;
  nyPaperType(const char *name, int width_mm, int height_mm, int width_points, int height_points);
};

// Owns its paper types: destroying the database destroys them.
class nyPaperDatabase : public nyList {
 public:
  nyPaperDatabase();
  void Initialize();
  nyPaperType *FindPaperType(const char *name);
  // Removes every entry; the paper types stay.
  void ClearDatabase();
};

// The database made at start (null before nyInitPrintSetup).
nyPaperDatabase *nyGetPaperDatabase();
// Makes the paper database and hands a fresh setup to the runtime as the
// current one.
void nyInitPrintSetup();

#endif
