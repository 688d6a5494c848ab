// PostScript output settings and the paper database.
#include "toolkit/draw/print_setup.h"

#include <string.h>

#include "gc.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/runtime_services.h"

namespace {

// Both are registered roots from their first store on.
struct PrintRoots {
  // Written once, by the first SetAFMPath that gets a path. Each setup made after that starts with
  // this very pointer, not a copy.
  char* default_afm_path;
  nyPaperDatabase* papers;
};
PrintRoots roots;
bool roots_registered = false;

// Both writers of roots call this before their first store, so that the collector knows the memory
// by the time it holds a collected pointer.
void RegisterRoots() {
  if (roots_registered) return;
  roots_registered = true;
  GC_add_root(roots);
}

// The string setters' rule: the same pointer again changes nothing.
void Store(char** slot, const char* s) {
  // Addresses are compared, not text: an equal string elsewhere is copied afresh, and null empties
  // the slot.
  if (*slot == s) return;
  *slot = s ? nyCopyString(s) : nullptr;
}

}  // namespace

nyPsSetup::nyPsSetup()
    : printer_command(nyCopyString("print")),
      preview_command(nyCopyString("ghostview")),
      printer_options(nyCopyString("")),
      afm_path(roots.default_afm_path),
      paper_name(nyCopyString("Letter 8 1/2 x 11 in")) {}

void nyPsSetup::SetCommand(const char* s) { Store(&printer_command, s); }
void nyPsSetup::SetPreviewCommand(const char* s) { Store(&preview_command, s); }
void nyPsSetup::SetOptions(const char* s) { Store(&printer_options, s); }
void nyPsSetup::SetFile(const char* s) { Store(&output_file, s); }
void nyPsSetup::SetPaperName(const char* s) { Store(&paper_name, s); }

void nyPsSetup::SetAFMPath(const char* s) {
  if (s && !roots.default_afm_path) {
    RegisterRoots();
    roots.default_afm_path = nyCopyString(s);
  }
  Store(&afm_path, s);
}

// The commands are tested only at the call, so they must be set before the mode. With
// preview_command null, asking for nyPS_PREVIEW gives nyPS_FILE.
void nyPsSetup::SetMode(int m) {
  if (m == nyPS_PREVIEW && preview_command)
    mode = nyPS_PREVIEW;
  else if (m == nyPS_PRINTER && printer_command)
    mode = nyPS_PRINTER;
  else
    mode = nyPS_FILE;
}

void nyPsSetup::CopyFrom(nyPsSetup* other) {
  // The commands go first because SetMode below tests this setup's own commands, not those of
  // other.
  SetCommand(other->printer_command);
  SetPreviewCommand(other->preview_command);
  SetOptions(other->printer_options);
  orientation = other->orientation;
  SetMode(other->mode);
  SetAFMPath(other->afm_path);
  SetPaperName(other->paper_name);
  level2 = other->level2;
  translation_x = other->translation_x;
  translation_y = other->translation_y;
  scaling_x = other->scaling_x;
  scaling_y = other->scaling_y;
}

nyPaperType::nyPaperType(const char* name_, int wmm, int hmm, int wp, int hp)
    : width_mm(wmm), height_mm(hmm), width_points(wp), height_points(hp), name(nyCopyString(name_)) {}

nyPaperDatabase::nyPaperDatabase() : nyList(nyKEY_STRING) { DeleteContents(true); }

void nyPaperDatabase::Initialize() {
  // Letter is 11 inches of 72 points: 792.
  static const struct {
    const char* name;
    // Millimetres, then points of 1/72 inch: A4 is 210 / 25.4 * 72 = 595.3 points wide, held as
    // 595.
    int wmm, hmm, wp, hp;
  } papers[] = {
      {"A4 210 x 297 mm", 210, 297, 595, 842},
      {"A3 297 x 420 mm", 297, 420, 842, 1191},
      {"Letter 8 1/2 x 11 in", 216, 279, 612, 792},
      {"Legal 8 1/2 x 14 in", 216, 356, 612, 1009},
  };
  // The name is both the list key and the type's own name. Nothing looks for earlier entries, so a
  // second call would append each paper again.
  for (const auto& p : papers) Append(p.name, new nyPaperType(p.name, p.wmm, p.hmm, p.wp, p.hp));
}

// Matches the whole name, as in "A4 210 x 297 mm"; null or an unknown name gives null.
nyPaperType* nyPaperDatabase::FindPaperType(const char* name) {
  if (!name) return nullptr;
  nyNode* node = Find(name);
  return node ? (nyPaperType*)node->data : nullptr;
}

void nyPaperDatabase::ClearDatabase() { Clear(); }

nyPaperDatabase* nyGetPaperDatabase() { return roots.papers; }

void nyInitPrintSetup() {
  RegisterRoots();
  if (!roots.papers) {
    // Stored in the root before it is filled, so the database stays reachable while its papers are
    // allocated.
    roots.papers = new nyPaperDatabase();
    roots.papers->Initialize();
  }
  nyPsSetup* setup = new nyPsSetup();
  setup->SetPreviewCommand("ghostview");
  setup->SetOrientation(nyPS_PORTRAIT);
  // File mode needs no command, so it can come before SetCommand.
  setup->SetMode(nyPS_FILE);
  setup->SetPaperName("Letter 8 1/2 x 11 in");
  setup->SetCommand("print");
  setup->SetOptions("");
  set_current_ps_setup(setup);
}
