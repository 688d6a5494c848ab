// The PostScript drawing context: construction from the print setup, the
// document and its pages, paint state, shapes and clipping.
#include "toolkit/draw/postscript_dc.h"

#include <io.h>
#include <math.h>
#include <string.h>

#include <string>

#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/brush.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/pen.h"
#include "toolkit/draw/point.h"
#include "toolkit/draw/print_setup.h"
#include "toolkit/draw/region.h"
#include "toolkit/draw/region_path.h"
#include "toolkit/draw/settings.h"
#include "toolkit/draw/stock.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/draw/user_prompts.h"
#include "toolkit/runtime_services.h"

namespace {


// Writes drawings as PostScript text through a small stream that remembers write errors. The
// constructor takes the file name and page measures from the print setup; StartDoc opens the file
// and writes a header with fixed-width blanks, and EndDoc goes back to fill them in. Between
// these, StartPage sets the coordinate system and each shape writes its path after making the
// brush or pen current. The context remembers the colour, dash and font last written to avoid
// repeats, so this memory must be dropped whenever a grestore brings back an older state.
const double kPi = 2 * asin(1.0);

// The bounding box before anything is drawn: minimum above maximum.
const float kNoMinimum = 10000, kNoMaximum = -10000;

// The header fields are a sign position and five digits wide.
const long kFieldLimit = 99999;

// Defines ellipse, which takes centre, radii and two angles. It adds a unit circle arc under a
// scaled matrix, then restores the matrix so that a later stroke keeps an even line width. The
// dictionary has room for exactly the eight names stored in it, so another name needs a larger
// size.
const char kProlog[] =
    "/ellipsedict 8 dict def\n"
    "ellipsedict /mtrx matrix put\n"
    "/ellipse\n"
    "{ ellipsedict begin\n"
    "  /endangle exch def\n"
    "  /startangle exch def\n"
    "  /yrad exch def\n"
    "  /xrad exch def\n"
    "  /y exch def\n"
    "  /x exch def\n"
    "  /savematrix mtrx currentmatrix def\n"
    "  x y translate\n"
    "  xrad yrad scale\n"
    "  0 0 1 endangle startangle arcn\n"
    "  savematrix setmatrix\n"
    "  end\n"
    "  } def\n";

// Gives the array and offset that precede setdash. An offset of 2 in "[2 5] 2" skips the first
// dash, so the line begins with a gap. User dashes and xor styles fall to the default and come out
// solid.
const char *DashOf(int style) {
  switch (style) {
    case nyDOT: return "[2 5] 2";
    case nyLONG_DASH: return "[4 8] 2";
    case nySHORT_DASH: return "[4 4] 2";
    case nyDOT_DASH: return "[6 6 2 6] 4";
    default: return "[] 0";
  }
}

// Each path stops before its last lineto, which SetBrush supplies together with the closing
// stroke. The cross hatches therefore finish their first line themselves and leave just the second
// open. Null means the style is no hatch.
const char *HatchPath(int style) {
  switch (style) {
    case nyBDIAGONAL_HATCH: return " 0 0 moveto 8 8";
    case nyCROSSDIAG_HATCH: return " 0 0 moveto 8 8 lineto closepath stroke 8 0 moveto 0 8";
    case nyFDIAGONAL_HATCH: return " 8 0 moveto 0 8";
    case nyCROSS_HATCH: return " 0 4 moveto 8 4 lineto closepath stroke 4 0 moveto 4 8";
    case nyHORIZONTAL_HATCH: return " 0 4 moveto 8 4";
    case nyVERTICAL_HATCH: return " 4 0 moveto 4 8";
    default: return nullptr;
  }
}

// Keeps a number within the five digits of a header field: 123456 becomes 99999.
long Clamp(double v) {
  if (!(v > -kFieldLimit)) return -kFieldLimit;  // NaN too
  if (v > kFieldLimit) return kFieldLimit;
  return (long)v;
}

bool IsWhite(const nyColour *c) { return c->red == 255 && c->green == 255 && c->blue == 255; }
bool IsBlack(const nyColour *c) { return !c->red && !c->green && !c->blue; }

}  // namespace

// ------------------------------------------------------------ the stream

nyPSStream::nyPSStream(FILE *f) : file(f) {}

nyPSStream::~nyPSStream() {
  if (file) fclose(file);
  file = nullptr;
}

// A failure is only noted, and it stays noted until Close reports it. Once the file is closed,
// output is dropped.
void nyPSStream::Out(const char *text) {
  if (file && fputs(text, file) < 0) failed = 1;
}

void nyPSStream::Out(char c) {
  if (file && fputc((unsigned char)c, file) == EOF) failed = 1;
}

void nyPSStream::Integer(long value) {
  char buffer[48];
  if (pending_width) {
    char format[24];
    // The format is itself built from the width: 5 gives "% 5.5ld", which prints 42 as a space and
    // 00042, and -42 as -00042. Both take six characters, as the blanks in the header do. The
    // width applies to one number and is then cleared.
    snprintf(format, sizeof format, "%% %d.%dld", pending_width, pending_width);
    snprintf(buffer, sizeof buffer, format, value);
    pending_width = 0;
  } else {
    snprintf(buffer, sizeof buffer, "%ld", value);
  }
  Out(buffer);
}

void nyPSStream::Number(double value) {
  // PostScript has no notation for infinity or NaN, so these are written as 0.
  if (!isfinite(value)) value = 0;
  // Whole values are written without decimals, 12 rather than 12.000000. The limit keeps the
  // conversion within a 32-bit long.
  if (value == floor(value) && fabs(value) < 2147483647.0) {
    Integer((long)value);
    return;
  }
  char buffer[64];
  snprintf(buffer, sizeof buffer, "%f", value);
  Out(buffer);
}

// Maps 0 to 255 onto 0 to 1; 128 is written as 0.501961.
void nyPSStream::Component(unsigned char byte) { Number(byte / 255.0); }

void nyPSStream::SetRGBColour(unsigned char r, unsigned char g, unsigned char b) {
  Component(r);
  Out(" ");
  Component(g);
  Out(" ");
  Component(b);
  Out(" setrgbcolor\n");
}

int nyPSStream::Close() {
  if (!file) return !failed;
  // Buffered text may fail to reach the disk only now, so the flush and the close are both
  // checked. A second call just repeats the result.
  if (fflush(file) != 0 || ferror(file)) failed = 1;
  if (fclose(file) != 0) failed = 1;
  file = nullptr;
  return !failed;
}

// ---------------------------------------------------------- construction

nyPostScriptDC::nyPostScriptDC(int interactive_, nyWindowBase *parent) : interactive(interactive_) {
  type_number = nyTYPE_POSTSCRIPT_DC;
  // With the minimum above the maximum, the box counts as empty until something widens it.
  min_x = min_y = kNoMinimum;
  max_x = max_y = kNoMaximum;
  // SetPen and SetBrush do nothing without a stream, so the locks on the pen and brush already
  // held are given back by hand.
  if (pen) pen->lock_count--;
  if (brush) brush->lock_count--;
  pen = nullptr;
  brush = nullptr;

  // A cancelled setup dialog ends construction here, with ok at 0 and the page measures not yet
  // worked out.
  if (interactive && !ask_ps_setup_from_user(parent)) {
    ok = 0;
    return;
  }
  nyPsSetup *setup = get_current_ps_setup();
  if (setup) {
    mode = setup->mode;
    printer_command = setup->printer_command ? nyCopyString(setup->printer_command) : nullptr;
    preview_command = setup->preview_command ? nyCopyString(setup->preview_command) : nullptr;
    printer_options = setup->printer_options ? nyCopyString(setup->printer_options) : nullptr;
  }
  // Modes other than file output write to a temporary file named after the user id, or with an
  // empty id when none can be had. File mode takes the name from the setup when not interactive,
  // and otherwise asks for one.
  if (mode != nyPS_FILE) {
    char id[128];
    if (!nyGetUserId(id, sizeof id)) strcpy(id, "");
    file_name = nyCopyString((std::string("/tmp/preview_") + id + ".ps").c_str());
  } else if (!interactive && setup && setup->output_file) {
    file_name = nyCopyString(setup->output_file);
  } else if (char *chosen = nyPrompts().choose_save_file("PostScript", "ps")) {
    file_name = chosen;
  } else {
    ok = 0;  // the user refused the file dialog
  }
  if (setup) {
    level2 = setup->level2;
    afm_path = setup->afm_path ? nyCopyString(setup->afm_path) : nullptr;
  }

  nyPaperDatabase *papers = nyGetPaperDatabase();
  nyPaperType *paper = nullptr;
  if (papers && setup) paper = papers->FindPaperType(setup->paper_name);
  // An unknown paper name falls back to Letter; with no paper found at all, the page is 1000 by
  // 1000 points.
  if (papers && !paper) paper = papers->FindPaperType("Letter 8 1/2 x 11 in");
  float width = paper ? paper->width_points : 1000, height = paper ? paper->height_points : 1000;
  if (setup) {
    translation_x = setup->translation_x, translation_y = setup->translation_y;
    scaling_x = setup->scaling_x, scaling_y = setup->scaling_y;
    margin_x = setup->margin_x, margin_y = setup->margin_y;
    landscape = setup->orientation == nyPS_LANDSCAPE;
  }
  // The swap comes before the page size is worked out, so page_width runs along the long side of
  // the paper in landscape.
  if (landscape) {
    float t = width;
    width = height;
    height = t;
  }
  // The page size is in units before scaling: a width of 612 points with margins of 16 and a scale
  // of 0.8 gives 580 / 0.8 = 725.
  page_width = (width - 2 * margin_x) / scaling_x;
  page_height = (height - 2 * margin_y) / scaling_y;
  // The negated test also catches NaN, which compares false with everything.
  if (!(page_width > 0)) page_width = 1;
  if (!(page_height > 0)) page_height = 1;
}

// A document still open is closed as it stands, without its header being filled in.
nyPostScriptDC::~nyPostScriptDC() {
  if (stream) delete stream;
  stream = nullptr;
}

// -------------------------------------------------- document and pages

int nyPostScriptDC::StartDoc(const char *title) {
  // The title is kept even when the document cannot be started.
  if (title) this->title = nyCopyString(title);
  if (!ok || !file_name) {
    ok = 0;
    return 0;
  }
  // Starting again while a document is open closes the earlier one without the work of EndDoc.
  if (stream) delete stream;
  stream = nullptr;
  // Binary mode keeps line ends as single characters, so the header can be overwritten in place at
  // a known offset.
  FILE *f = fopen(file_name, "wb");
  if (!f) {
    ok = 0;
    return 0;
  }
  stream = new nyPSStream(f);
  write_failed = 0;
  clip_saved = 0;
  // No colour byte equals -1, so the first colour is sure to be written.
  current_red = current_green = current_blue = -1;
  min_x = min_y = kNoMinimum;
  max_x = max_y = kNoMaximum;

  stream->Out("%!PS-Adobe-2.0 EPSF-2.0\n");
  if (this->title) {
    stream->Out("%%Title: ");
    stream->Out(this->title);
    stream->Out("\n");
  }
  stream->Out("%%Creator: Tolvin\n");
  stream->Out("%%CreationDate: ");
  stream->Out(nyNow());
  stream->Out("\n");
  char mail[256], user[256];
  int has_mail = nyGetEmailAddress(mail, sizeof mail), has_user = nyGetUserName(user, sizeof user);
  if (has_mail || has_user) {
    stream->Out("%%For: ");
    stream->Out(has_mail ? mail : user);
    if (has_mail && has_user) {
      stream->Out(" (");
      stream->Out(user);
      stream->Out(")");
    }
    stream->Out("\n");
  }
  fflush(stream->file);
  // EndDoc seeks back to this offset. The two lines that follow must therefore stay together, and
  // their blanks must be as long as the numbers written over them.
  header_position = ftell(stream->file);
  stream->Out("%%BoundingBox: -00000 -00000 -00000 -00000\n");
  stream->Out("%%Pages: -00000\n");
  if (landscape) stream->Out("%%Orientation: Landscape\n");
  stream->Out("%%EndComments\n\n");
  stream->Out(kProlog);

  // The pen and brush can be set only now that a stream exists, since both calls write to it.
  SetBrush(nyStock.white_brush);
  SetPen(nyStock.black_pen);
  page_number = 1;
  return 1;
}

// Closes the saved clipping, turns the collected box into page coordinates, overwrites the header
// fields and closes the file. Without an open document it does nothing.
void nyPostScriptDC::EndDoc() {
  if (!stream) return;
  if (clip_saved) stream->Out("grestore\n");
  clip_saved = 0;
  if (clipping) delete clipping;
  clipping = nullptr;

  double llx = 0, lly = 0, urx = 0, ury = 0;
  // If nothing widened the box, all four fields are written as 0.
  if (min_x <= max_x && min_y <= max_y) {
    if (!landscape) {
      // The box was collected with y running down while the page has y running up, so max_y gives
      // the lower edge. With a page height of 900, scale 0.8, margin 16 and no translation, y from
      // 50 to 100 gives 656 to 696.
      llx = min_x * scaling_x + margin_x + translation_x;
      lly = page_height * scaling_y - max_y * scaling_y + margin_y + translation_y;
      urx = max_x * scaling_x + margin_x + translation_x;
      ury = page_height * scaling_y - min_y * scaling_y + margin_y + translation_y;
    } else {
      // In landscape the axes change places: y of the drawing runs across the paper and x runs up
      // it.
      llx = min_y * scaling_y + margin_y + translation_y;
      lly = min_x * scaling_x + margin_x + translation_x;
      urx = max_y * scaling_y + margin_y + translation_y;
      ury = max_x * scaling_x + margin_x + translation_x;
    }
  }
  if (fflush(stream->file) != 0 || fseek(stream->file, header_position, SEEK_SET) != 0) stream->failed = 1;
  // Rounding goes outwards, so the whole-number box still encloses the drawing.
  const double box[4] = {floor(llx), floor(lly), ceil(urx), ceil(ury)};
  stream->Out("%%BoundingBox:");
  for (double v : box) {
    stream->Out(" ");
    // Integer clears the width after use, so it is set again for each number.
    stream->pending_width = 5;
    stream->Integer(Clamp(v));
  }
  stream->Out("\n%%Pages: ");
  stream->pending_width = 5;
  // page_number is the number of the next page, one more than the pages begun.
  stream->Integer(Clamp(page_number - 1));
  stream->Out("\n");
  // The stream is closed explicitly because its destructor would not report a failed write.
  write_failed = !stream->Close();
  delete stream;
  stream = nullptr;
  if (write_failed) {
    // A half-written file is never left behind as if it were whole.
    remove(file_name);
    // With ok at 0, a later StartDoc on this context refuses.
    ok = 0;
  }
}

void nyPostScriptDC::StartPage() {
  if (!stream) return;
  stream->Out("%%Page: ");
  stream->Integer(page_number++);
  stream->Out("\n");
  if (clip_saved) {
    // A clipping written before the page began.
    stream->Out("grestore\n");
    clip_saved = 0;
    ForgetGraphicsState();
  }
  // The rotation below makes the y axis point to the left of the paper, so in landscape the origin
  // first moves right by the scaled page height. A page height of 700 at scale 0.8 moves it by
  // 560, besides margin and translation.
  stream->Number(margin_x + translation_x + (landscape ? scaling_y * page_height : 0));
  stream->Out(" ");
  stream->Number(margin_y + translation_y);
  stream->Out(" translate\n");
  if (!landscape) {
    stream->Number(scaling_x);
    stream->Out(" ");
    stream->Number(scaling_y);
    stream->Out(" scale\n");
  } else {
    // The scale is written before the rotation and so acts along the paper's own axes; the
    // drawing's y lies across the paper, hence scaling_y comes first.
    stream->Number(scaling_y);
    stream->Out(" ");
    stream->Number(scaling_x);
    stream->Out(" scale\n");
    stream->Out("90 rotate\n");
  }
  stream->Out("2 setlinecap\n");
  // The font, colour and dash are treated as unknown at the start of a page, so each is written
  // again when next used.
  dirty = kFontDirty | kColourDirty;
  dash_pen = nullptr;
  // A clipping outlasts the page it was set on, and each page opens its own saved state for it.
  if (clipping) WriteClip();
}

// After a "grestore" the colour, dash and font in force are those from
// before the matching "gsave": write them again when next used.
void nyPostScriptDC::ForgetGraphicsState() {
  dirty = kFontDirty | kColourDirty;
  // These values match no colour, so the next WriteColour writes whatever it is given.
  current_red = current_green = current_blue = -1;
  dash_pen = nullptr;
  written_font_name = nullptr;
}

void nyPostScriptDC::EndPage() {
  if (!stream) return;
  // The saved state is closed within the page. The clipping region itself stays, and the next
  // StartPage writes it again.
  if (clip_saved) {
    stream->Out("grestore\n");
    clip_saved = 0;
    ForgetGraphicsState();
  }
  stream->Out("showpage\n");
}

// ----------------------------------------------------------- paint state

void nyPostScriptDC::WriteColour(const nyColour *c, bool brush_rule) {
  unsigned char r = c->red, g = c->green, b = c->blue;
  // Without colour, a brush paints black only for pure black, and a pen paints white only for pure
  // white. A mid grey thus fills as white but strokes as black, which keeps outlines visible.
  if (!colour) {
    if (brush_rule)
      r = g = b = IsBlack(c) ? 0 : 255;
    else
      r = g = b = IsWhite(c) ? 255 : 0;
  }
  // A colour already in force is skipped unless the dirty flag says that something else has
  // replaced it.
  if (r == current_red && g == current_green && b == current_blue && !(dirty & kColourDirty)) return;
  stream->SetRGBColour(r, g, b);
  current_red = r, current_green = g, current_blue = b;
  dirty &= ~kColourDirty;
}

// Before StartDoc the call is ignored and the pen is not even recorded. Passing the current pen
// again is allowed: its lock count falls and rises by one, and its settings are written anew,
// which Strokes relies on.
void nyPostScriptDC::SetPen(nyPen *p) {
  if (!stream) return;
  if (pen) pen->lock_count--;
  pen = p;
  if (!pen) return;
  pen->lock_count++;
  stream->Number(pen->width);
  stream->Out(" setlinewidth\n");
  if (level2 && pen->stipple && pen->stipple->Ok()) {
    WritePattern(stream, pen->stipple, pen->style, pen->colour);
    // The pattern has taken the place of the current colour, so the next plain colour must be
    // written even if it equals the last one.
    dirty |= kColourDirty;
    return;
  }
  if (pen != dash_pen) {
    stream->Out(DashOf(pen->style));
    stream->Out(" setdash\n");
    dash_pen = pen;
  }
  WriteColour(pen->colour, false);
}

// Chooses among three kinds of paint: a stipple pattern at level 2, a hatch tile, or a plain
// colour. As with SetPen, passing the current brush again writes its paint once more.
void nyPostScriptDC::SetBrush(nyBrush *b) {
  if (!stream) return;
  if (brush) brush->lock_count--;
  brush = b;
  if (!brush) return;
  brush->lock_count++;
  if (level2 && brush->HasOkStipple()) {
    WritePattern(stream, brush->stipple, brush->style, brush->colour);
    dirty |= kColourDirty;
    return;
  }
  const char *hatch = HatchPath(brush->style);
  if (!hatch) {
    WriteColour(brush->colour, true);
    return;
  }
  unsigned char r = brush->colour->red, g = brush->colour->green, bl = brush->colour->blue;
  if (!colour) r = g = bl = IsBlack(brush->colour) ? 0 : 255;
  // Defines an 8 by 8 tile repeated every 8 units. The tile's procedure sets its own colour, so
  // the colour is written inside it rather than through WriteColour, and the remembered colour
  // stays unchanged.
  stream->Out(
      "7 dict\ndup\nbegin\n /PatternType 1 def\n /PaintType 1 def\n /TilingType 1 def\n"
      " /BBox [ 0 0 8 8 ] def\n /XStep 8 def\n /YStep 8 def\n /PaintProc { begin gsave \n"
      " 0 setlinewidth\n [] 0 setdash\n ");
  stream->SetRGBColour(r, g, bl);
  stream->Out(" ");
  stream->Out(hatch);
  stream->Out(" lineto closepath stroke \ngrestore\n } def \nend\n matrix makepattern setpattern\n");
  // The hatch is now the current paint, so the remembered colour no longer holds.
  dirty |= kColourDirty;
}

void nyPostScriptDC::SetBackground(nyColour *c) {
  if (c) background->CopyFrom(c);
}
void nyPostScriptDC::SetTextForeground(nyColour *c) {
  if (c) text_foreground->CopyFrom(c);
}
void nyPostScriptDC::SetTextBackground(nyColour *c) {
  if (c) text_background->CopyFrom(c);
}
void nyPostScriptDC::SetTextMode(int m) { text_mode = m; }

// Answers with the colour a pen would get: without colour output, white stays white and the rest
// turn black.
void nyPostScriptDC::TryColor(nyColour *c, nyColour *out) {
  if (!c || !out) return;
  if (colour)
    out->CopyFrom(c);
  else if (IsWhite(c))
    out->Set(255, 255, 255);
  else
    out->Set(0, 0, 0);
}

// ------------------------------------------------------ mapping and size

float nyPostScriptDC::LogicalToDeviceXFloat(float x) { return x * ScaleX() + device_origin_x; }
// Turns y over, because PostScript counts upwards from the bottom: at scale 1 with no origin
// shift, y 100 on a page 900 high becomes 800.
float nyPostScriptDC::LogicalToDeviceYFloat(float y) { return page_height - (y * ScaleY() + device_origin_y); }
// Relative forms convert lengths, so they leave out the origin and the turning over of y.
float nyPostScriptDC::LogicalToDeviceXRelFloat(float x) { return x * ScaleX(); }
float nyPostScriptDC::LogicalToDeviceYRelFloat(float y) { return y * ScaleY(); }
// Rounds down rather than towards zero, so -0.5 gives -1.
int nyPostScriptDC::LogicalToDeviceX(float x) { return (int)floorf(LogicalToDeviceXFloat(x)); }
int nyPostScriptDC::LogicalToDeviceY(float y) { return (int)floorf(LogicalToDeviceYFloat(y)); }
int nyPostScriptDC::LogicalToDeviceXRel(float x) { return (int)floorf(x * ScaleX()); }
int nyPostScriptDC::LogicalToDeviceYRel(float y) { return (int)floorf(y * ScaleY()); }
float nyPostScriptDC::DeviceToLogicalX(int x) { return (x - device_origin_x) / ScaleX(); }
// Undoes LogicalToDeviceYFloat by taking y from the page height before removing the origin and
// scale.
float nyPostScriptDC::DeviceToLogicalY(int y) { return (page_height - y - device_origin_y) / ScaleY(); }
float nyPostScriptDC::DeviceToLogicalXRel(int x) { return x / ScaleX(); }
float nyPostScriptDC::DeviceToLogicalYRel(int y) { return y / ScaleY(); }

void nyPostScriptDC::SetMapMode(int m) { map_mode = m; }
void nyPostScriptDC::SetScale(float x, float y) { user_scale_x = x, user_scale_y = y; }
void nyPostScriptDC::SetLogicalOrigin(float x, float y) { nyDCBase::SetLogicalOrigin(x, y); }
void nyPostScriptDC::SetOrigin(float x, float y) { nyDCBase::SetOrigin(x, y); }
void nyPostScriptDC::SetColourMap(nyColourMap *) {}
int nyPostScriptDC::CheckOk() { return ok; }
int nyPostScriptDC::IsCapable() { return 1; }
void nyPostScriptDC::GetSize(float *w, float *h) {
  if (w) *w = floorf(page_width);
  if (h) *h = floorf(page_height);
}
// The arguments are left untouched, so callers must not expect a size here. FloodFill likewise
// does nothing, and GetPixel answers 0 without setting the colour.
void nyPostScriptDC::GetSizeMM(float *, float *) {}
void nyPostScriptDC::FloodFill(float, float, nyColour *, int) {}
int nyPostScriptDC::GetPixel(float, float, nyColour *) { return 0; }

// -------------------------------------------------------------- drawing

void nyPostScriptDC::Widen(float x, float y) {
  // The box is collected with scale and origin applied but y still running down; EndDoc turns it
  // over.
  CalcBoundingBox(x * ScaleX() + device_origin_x, y * ScaleY() + device_origin_y);
}

// Takes coordinates already converted to the page, whereas Point converts logical ones first.
void nyPostScriptDC::DevicePoint(double x, double y, const char *op) {
  stream->Number(x);
  stream->Out(" ");
  stream->Number(y);
  stream->Out(" ");
  stream->Out(op);
  stream->Out("\n");
}

void nyPostScriptDC::Point(float x, float y, const char *op) {
  DevicePoint(LogicalToDeviceXFloat(x), LogicalToDeviceYFloat(y), op);
}

// Make the brush or pen current again and answer whether it paints.
bool nyPostScriptDC::Fills() {
  if (!brush || brush->style == nyTRANSPARENT) return false;
  // PostScript has one current colour for filling and stroking, so the pen may have replaced the
  // brush's paint since it was set.
  SetBrush(brush);
  return true;
}

bool nyPostScriptDC::Strokes() {
  if (!pen || pen->style == nyTRANSPARENT) return false;
  // Writes the pen's state again, since a fill may have changed the colour. This must come before
  // the path is begun.
  SetPen(pen);
  return true;
}

// Lines, points, splines and cross-hairs are strokes only: a transparent
// or missing pen draws nothing.
void nyPostScriptDC::DrawLine(float x1, float y1, float x2, float y2) {
  if (!stream) return;
  if (Strokes()) {
    stream->Out("newpath\n");
    Point(x1, y1, "moveto");
    Point(x2, y2, "lineto");
    stream->Out("stroke\n");
  }
  // The box grows even when no line was drawn, and by the end points alone, without the pen width.
  Widen(x1, y1);
  Widen(x2, y2);
}

void nyPostScriptDC::DrawLine(int x1, int y1, int x2, int y2) { DrawLine((float)x1, (float)y1, (float)x2, (float)y2); }

// A point is a line one logical unit long, running to the right.
void nyPostScriptDC::DrawPoint(float x, float y) { DrawLine(x, y, x + 1, y); }

void nyPostScriptDC::DrawLines(int n, nyPoint *points, float dx, float dy) {
  if (!stream || n <= 0) return;
  // Asked once before the loop, because the call writes pen settings that belong ahead of the
  // path.
  bool strokes = Strokes();
  if (strokes) stream->Out("newpath\n");
  for (int i = 0; i < n; i++) {
    if (strokes) Point(points[i].x + dx, points[i].y + dy, i ? "lineto" : "moveto");
    Widen(points[i].x + dx, points[i].y + dy);
  }
  if (strokes) stream->Out("stroke\n");
}

void nyPostScriptDC::DrawLines(int n, nyIntPoint *points, int dx, int dy) {
  if (!stream || n <= 0) return;
  // The points are copied as floats so that the other form does all the drawing.
  nyPoint *copy = nyNewPointArray(n);
  for (int i = 0; i < n; i++) copy[i].x = (float)points[i].x, copy[i].y = (float)points[i].y;
  DrawLines(n, copy, (float)dx, (float)dy);
}

void nyPostScriptDC::DrawPolygon(int n, nyPoint *points, float dx, float dy, int fill) {
  if (!stream || n <= 0) return;
  // The fill comes first, so the outline lies on top of it.
  if (Fills()) {
    stream->Out("newpath\n");
    for (int i = 0; i < n; i++) Point(points[i].x + dx, points[i].y + dy, i ? "lineto" : "moveto");
    // A fill value of 1 selects the even-odd rule; other values use the winding rule.
    stream->Out(fill == 1 ? "eofill\n" : "fill\n");
  }
  if (Strokes()) {
    stream->Out("newpath\n");
    for (int i = 0; i < n; i++) Point(points[i].x + dx, points[i].y + dy, i ? "lineto" : "moveto");
    // The outline returns to its first point by an explicit line, as the caller need not repeat
    // that point.
    Point(points[0].x + dx, points[0].y + dy, "lineto");
    stream->Out("stroke\n");
  }
  for (int i = 0; i < n; i++) Widen(points[i].x + dx, points[i].y + dy);
}

void nyPostScriptDC::DrawRectangle(float x, float y, float w, float h) {
  if (!stream) return;
  // The first pass fills and the second strokes. The path is written afresh each time because both
  // operators use it up.
  for (int part = 0; part < 2; part++) {
    if (part == 0 ? !Fills() : !Strokes()) continue;
    stream->Out("newpath\n");
    Point(x, y, "moveto");
    Point(x + w, y, "lineto");
    Point(x + w, y + h, "lineto");
    Point(x, y + h, "lineto");
    stream->Out("closepath\n");
    stream->Out(part == 0 ? "fill\n" : "stroke\n");
  }
  Widen(x, y);
  Widen(x + w, y + h);
}

void nyPostScriptDC::DrawRoundedRectangle(float x, float y, float w, float h, float radius) {
  if (!stream) return;
  // A negative radius is a share of the shorter side: -0.25 for a 100 by 40 rectangle gives 10.
  if (radius < 0) radius = -radius * (w < h ? w : h);
  // The smaller of the two scales is used for both directions, so the corners stay circular.
  double r = radius * (ScaleX() < ScaleY() ? ScaleX() : ScaleY());
  double x0 = LogicalToDeviceXFloat(x), x1 = LogicalToDeviceXFloat(x + w);
  double top = LogicalToDeviceYFloat(y), bottom = LogicalToDeviceYFloat(y + h);
  auto corner = [&](double cx, double cy, const char *angles) {
    stream->Number(cx);
    stream->Out(" ");
    stream->Number(cy);
    stream->Out(" ");
    stream->Number(r);
    stream->Out(angles);
  };
  for (int part = 0; part < 2; part++) {
    if (part == 0 ? !Fills() : !Strokes()) continue;
    stream->Out("newpath\n");
    // The path starts on the top edge and runs counterclockwise through the four corners. The arc
    // operator draws the straight sides itself by joining the current point to the start of each
    // arc.
    DevicePoint(x0 + r, top, "moveto");
    corner(x0 + r, top - r, " 90 180 arc\n");
    corner(x0 + r, bottom + r, " 180 270 arc\n");
    corner(x1 - r, bottom + r, " 270 0 arc\n");
    corner(x1 - r, top - r, " 0 90 arc\n");
    stream->Out("closepath\n");
    stream->Out(part == 0 ? "fill\n" : "stroke\n");
  }
  Widen(x, y);
  Widen(x + w, y + h);
}

void nyPostScriptDC::DrawEllipse(float x, float y, float w, float h) {
  if (!stream) return;
  for (int part = 0; part < 2; part++) {
    if (part == 0 ? !Fills() : !Strokes()) continue;
    stream->Out("newpath\n");
    // Writes the centre and the half axes for the ellipse procedure of the prolog, which replaces
    // the path begun here with nothing lost, as it is still empty.
    stream->Number((x + w / 2) * ScaleX() + device_origin_x);
    stream->Out(" ");
    stream->Number(page_height - ((y + h / 2) * ScaleY() + device_origin_y));
    stream->Out(" ");
    stream->Number(w / 2 * ScaleX());
    stream->Out(" ");
    stream->Number(h / 2 * ScaleY());
    stream->Out(" 0 360 ellipse\n");
    stream->Out(part == 0 ? "fill\n" : "stroke\n");
  }
  Widen(x, y);
  Widen(x + w, y + h);
}

// An arc of an empty ellipse has nothing to draw (and would scale by
// infinity).
void nyPostScriptDC::DrawArc(float x, float y, float w, float h, float start, float end) {
  if (!stream || start == end) return;
  double W = w * ScaleX(), H = h * ScaleY();
  if (!(W != 0 && H != 0) || !isfinite(W / H)) return;
  // The box takes in the whole ellipse, even when the arc covers just a part of it.
  Widen(x, y);
  Widen(x + w, y + h);
  // The arc is drawn as a circle with half the height as radius, then stretched sideways by W / H.
  // For 200 by 100 the radius is 50 and the stretch is 2, giving a half width of 100.
  double R = H / 2, X0 = x * ScaleX() + device_origin_x, Y0 = y * ScaleY() + device_origin_y;
  double degrees = 180 / kPi;
  stream->Out("gsave\n");
  DevicePoint(X0 + W / 2, page_height - (Y0 + R), "translate");
  stream->Number(W / H);
  stream->Out(" 1 scale\n");
  for (int part = 0; part < 2; part++) {
    if (part == 0 ? !Fills() : !Strokes()) continue;
    stream->Out("newpath\n");
    // Starting at the arc's first point keeps the arc operator from drawing a line to it from
    // elsewhere. The angles are in radians here and in degrees for the operator.
    DevicePoint(R * cos(start), R * sin(start), "moveto");
    stream->Out("0 0 ");
    stream->Number(R);
    stream->Out(" ");
    stream->Number(start * degrees);
    stream->Out(" ");
    stream->Number(end * degrees);
    stream->Out(" arc\n");
    // The fill runs through the centre and makes a pie slice; the stroke follows the curve alone.
    stream->Out(part == 0 ? "0 0 lineto\nclosepath\nfill\n" : "stroke\n");
  }
  stream->Out("grestore\n");
}

void nyPostScriptDC::DrawSpline(float x1, float y1, float x2, float y2, float x3, float y3) {
  if (!stream) return;
  Widen(x1, y1);
  Widen(x2, y2);
  Widen(x3, y3);
  if (!Strokes()) return;
  // The curve runs between the midpoints of the two legs, with straight lines joining it to the
  // outer points. For (0,0), (100,0), (100,100) the midpoints are (50,0) and (100,50), and the
  // inner control points are (75,0) and (100,25).
  float mx1 = (x1 + x2) / 2, my1 = (y1 + y2) / 2, mx2 = (x2 + x3) / 2, my2 = (y2 + y3) / 2;
  stream->Out("newpath\n");
  stream->Number(LogicalToDeviceXFloat(x1));
  stream->Out(" ");
  stream->Number(LogicalToDeviceYFloat(y1));
  stream->Out(" moveto ");
  Point(mx1, my1, "lineto");
  const float control[3][2] = {{(x2 + mx1) / 2, (y2 + my1) / 2}, {(x2 + mx2) / 2, (y2 + my2) / 2}, {mx2, my2}};
  for (int i = 0; i < 3; i++) {
    stream->Number(LogicalToDeviceXFloat(control[i][0]));
    stream->Out(" ");
    stream->Number(LogicalToDeviceYFloat(control[i][1]));
    stream->Out(i < 2 ? " " : " curveto\n");
  }
  Point(x3, y3, "lineto");
  stream->Out("stroke\n");
}

void nyPostScriptDC::DrawCrossHair(float x, float y) {
  DrawLine(0.0f, y, page_width, y);
  DrawLine(x, 0.0f, x, page_height);
}

void nyPostScriptDC::Clear() {
  if (!stream) return;
  // The background is painted inside a saved state, so the remembered colour still holds
  // afterwards. The bounding box is not widened.
  stream->Out("gsave newpath\n");
  stream->SetRGBColour(background->red, background->green, background->blue);
  DevicePoint(0, 0, "moveto");
  DevicePoint(0, page_height, "lineto");
  DevicePoint(page_width, page_height, "lineto");
  DevicePoint(page_width, 0, "lineto");
  stream->Out("closepath\nfill grestore\n");
}

// -------------------------------------------------------------- clipping

namespace {
void WriteClause(nyPSPath *clause, void *data) {
  nyPSStream *out = static_cast<nyPSStream *>(data);
  out->Out("newpath\n");
  out->Out(clause->GetPath().c_str());
  // Each clip intersects with the one before, so the clauses together leave the area common to
  // them all.
  out->Out("clip\n");
}
}  // namespace

// Each clipping lives in a saved graphics state of its own, so the next
// one (or the end of the page) restores instead of "initclip", which an
// encapsulated file may not use.
void nyPostScriptDC::WriteClip() {
  stream->Out("gsave\n");
  // Records that a grestore is owed, which a new clipping, the end or start of a page, or the end
  // of the document will write.
  clip_saved = 1;
  if (!clipping->path) {
    stream->Out("newpath\nclip\n");  // an empty region clips everything away
    return;
  }
  nyForEachClause(clipping->path->Lift(), WriteClause, stream);
  // The clip operator leaves its path in place, so it is cleared before drawing goes on.
  stream->Out("newpath\n");
}

void nyPostScriptDC::SetClippingRegion(nyRegion *region) {
  // A region made for another context is ignored and the present clipping stays. A null region
  // removes the clipping.
  if (!stream || (region && region->GetDC() != this)) return;
  if (clip_saved) {
    stream->Out("grestore\n");
    clip_saved = 0;
    // The state saved with the clipping comes back: colour and font unknown.
    ForgetGraphicsState();
  }
  if (clipping) delete clipping;
  clipping = nullptr;
  if (!region) return;
  // The context builds its own region from the caller's and deletes that one when the clipping
  // changes or the document ends.
  clipping = new nyRegion(this, region);
  WriteClip();
}

void nyPostScriptDC::SetClippingRect(float x, float y, float w, float h) {
  if (!stream) return;
  nyRegion *region = new nyRegion(this);
  region->SetRectangle(x, y, w, h);
  // Goes through the general form, so an earlier clipping is restored first and rectangles do not
  // add up.
  SetClippingRegion(region);
}
