// The text, font and image side of the PostScript drawing context: fonts
// by their PostScript names, text through "show", metrics from Adobe Font
// Metrics files (or a guess), and bitmaps as hexadecimal image data.
#include <windows.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "gc.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/font.h"
#include "toolkit/draw/font_directory.h"
#include "toolkit/draw/memory_dc.h"
#include "toolkit/draw/pen.h"
#include "toolkit/draw/postscript_dc.h"
#include "toolkit/draw/stock.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/draw/system.h"
#include "toolkit/draw/user_prompts.h"

namespace {

// Marks a width or descender the metrics do not give.
const int kUndefined = (int)0x80000000;
// Longest AFM line read; the rest of a longer line is skipped.
const int kLineLength = 256;
const int kNone = -1;

// The metrics of the font measured last, shared by every PostScript
// context. Plain numbers only.
struct Metrics {
  char afm_path[MAX_PATH] = "";  // the directory they came from
  // With afm_path these make up the cache key; LoadMetrics keeps the loaded numbers only while all
  // five agree.
  int font_id = kNone, style = kNone, weight = kNone, point_size = kNone;
  // In thousandths of the point size, indexed by character code.
  int widths[256];
  int descender = kUndefined;
  int cap_height = -1;
  bool warned = false;
} metrics;

// The shared memory context that bitmaps are read through; a registered root.
nyMemoryDC* bitmap_dc = nullptr;

// Makes the context at the first call and keeps it for later ones, so the root is registered only
// once.
nyMemoryDC* BitmapDC() {
  if (!bitmap_dc) {
    GC_add_root(bitmap_dc);
    bitmap_dc = new nyMemoryDC(1);
  }
  return bitmap_dc;
}

// Answers null without a font directory. SetFont then falls back to a standard font, while
// LoadMetrics guesses the widths.
const char* PostScriptName(nyFont* font) {
  const char* name = nullptr;
  if (nyStock.font_directory)
    name = nyStock.font_directory->GetPostScriptName(font->font_id, font->weight, font->style);
  return name;
}

// Reads one line of at most kLineLength characters into line; answers
// false at the end of the file.
bool ReadLine(FILE* f, char* line) {
  // The buffer must hold kLineLength + 1 characters, as the size given to fgets counts the
  // terminating null.
  if (!fgets(line, kLineLength + 1, f)) return false;
  size_t n = strlen(line);
  if (n && line[n - 1] == '\n') {
    line[--n] = 0;
  } else {
    // An int, so that EOF stays distinct from a byte of 255. The loop drops the tail of an
    // overlong line, which would otherwise be parsed as a line of its own.
    int c;
    while ((c = fgetc(f)) != EOF && c != '\n') {
    }
  }
  if (n && line[n - 1] == '\r') line[--n] = 0;
  return true;
}

// Picks out the descender, the cap height and the character widths, passing over other lines.
// Widths are cleared first, so codes the file does not list stay kUndefined.
void ParseAFM(FILE* f, const char* file_name) {
  char line[kLineLength + 1];
  char word[kLineLength + 1], semicolon[kLineLength + 1], key[kLineLength + 1];
  for (int i = 0; i < 256; i++) metrics.widths[i] = kUndefined;
  while (ReadLine(f, line)) {
    int value = 0, code = 0;
    if (!strncmp(line, "Descender ", 10)) {
      // The limit of 256 in "%256s" leaves room for the null in the word buffers and must change
      // together with kLineLength.
      int got = sscanf(line, "%256s%d", word, &value);
      if (got != 2 || strcmp(word, "Descender"))
        nyDebugMsg("AFM-file '%s': line '%s' has error (bad descender)\n", file_name, line);
      if (got == 2) metrics.descender = value;
    } else if (!strncmp(line, "CapHeight ", 10)) {
      int got = sscanf(line, "%256s%d", word, &value);
      if (got != 2 || strcmp(word, "CapHeight"))
        nyDebugMsg("AFM-file '%s': line '%s' has error (bad cap height)\n", file_name, line);
      if (got == 2) metrics.cap_height = value;
    } else if (!strncmp(line, "C ", 2)) {
      // For "C 65 ; WX 722 ; N A ;" this reads code 65 and width 722; the rest of the line is
      // ignored.
      int got = sscanf(line, "%256s%d%256s%256s%d", word, &code, semicolon, key, &value);
      if (got != 5)
        nyDebugMsg("AFM-file '%s': line '%s' has a format error\n", file_name, line);
      else if (strcmp(word, "C") || strcmp(semicolon, ";") || strcmp(key, "WX"))
        nyDebugMsg("AFM-file '%s': line '%s' has an error (bad character width)\n", file_name,
                   line);
      // AFM files give unencoded characters the code -1, which must not index the table.
      if (got == 5 && code >= 0 && code <= 255) metrics.widths[code] = value;
    }
  }
}

// Holds one font at a time, so measuring with two fonts in turn reads their files again at each
// change.
void LoadMetrics(nyFont* font, const char* afm_path) {
  if (font->font_id == metrics.font_id && font->point_size == metrics.point_size &&
      font->style == metrics.style && font->weight == metrics.weight &&
      !strcmp(metrics.afm_path, afm_path ? afm_path : ""))
    return;
  // The key is stored before the file is tried, so a failed load is remembered too: the same font
  // keeps its guessed sizes without another attempt.
  snprintf(metrics.afm_path, sizeof metrics.afm_path, "%s", afm_path ? afm_path : "");
  metrics.font_id = font->font_id, metrics.point_size = font->point_size;
  metrics.style = font->style, metrics.weight = font->weight;
  const char* name = PostScriptName(font);
  if (name && afm_path) {
    std::string path = afm_path;
    if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += "/";
    path += name;
    path += ".afm";
    if (FILE* f = fopen(path.c_str(), "r")) {
      ParseAFM(f, path.c_str());
      fclose(f);
      return;
    }
  }
  // Reached when there is no name, no directory or no readable file. The flag is set before the
  // message appears, so a measurement made meanwhile would not show a second one.
  if (!metrics.warned) {
    metrics.warned = true;
    char text[400];
    snprintf(text, sizeof text,
             "Cannot open AFM file for %.150s; guessing font sizes.\n"
             "(Silently guessing fonts for future AFM failures.)",
             name ? name : "");
    nyPrompts().show_message(text, "Tolvin Warning");
  }
  // The guess makes each character half the point size wide: 6 units at 12 points, with a descent
  // of 1.8.
  metrics.descender = -150;
  for (int i = 0; i < 256; i++) metrics.widths[i] = 500;
}

}  // namespace

void nyResetPostScriptMetrics() { metrics = Metrics(); }

// ------------------------------------------------------------------ fonts

void nyPostScriptDC::SetFont(nyFont* f) {
  if (!stream || !f) return;
  // A changed scale reaches the font size only through kFontDirty or the choice of another font,
  // since the same font is otherwise skipped.
  if (f == font && !(dirty & kFontDirty)) return;
  font = f;
  dirty &= ~kFontDirty;
  const char* name = PostScriptName(f);
  pending_font_name = nyCopyString(name ? name : "Times-Roman");
  // Nothing is written yet; DrawText emits the font when text needs it. A 12 point font at a
  // vertical scale of 2 is pending as 24.
  pending_font_size = (double)f->point_size * ScaleY();
}

float nyPostScriptDC::GetCharHeight() { return font ? (float)font->point_size : 12; }
float nyPostScriptDC::GetCharWidth() { return 0; }

void nyPostScriptDC::GetTextExtent(const char* text, float* w, float* h, float* descent,
                                   float* leading, nyFont* f, int, int offset) {
  *w = *h = 0;
  // The outputs are zeroed before the early return, so a caller gets zeros when nothing can be
  // measured. Width and height pointers are required; descent and leading may be null.
  if (descent) *descent = 0;
  if (leading) *leading = 0;
  if (!f) f = font;
  if (!stream || !f || !text) return;
  LoadMetrics(f, afm_path);
  double size = f->point_size, width = 0;
  size_t length = strlen(text);
  for (size_t i = offset > 0 ? (size_t)offset : 0; i < length; i++) {
    // Unsigned, as a negative char would index before the table.
    unsigned char c = (unsigned char)text[i];
    int units = metrics.widths[c];
    if (units == kUndefined) {
      nyDebugMsg("GetTextExtent: undefined width for character '%c' (%d)\n", c, c);
      // A character without a width counts as a space, or as nothing if the space has none either.
      units = metrics.widths[32] == kUndefined ? 0 : metrics.widths[32];
    }
    width += units * size / 1000;
  }
  *w = (float)width;
  // AFM descenders are negative below the baseline: -207 at 12 points gives a descent of 2.484 and
  // a height of 14.484.
  double down = metrics.descender == kUndefined ? 0 : -metrics.descender * size / 1000;
  *h = (float)(size + down);
  if (descent) *descent = (float)down;
  if (leading && metrics.cap_height >= 0) *leading = (float)((1000 - metrics.cap_height) * size / 1000);
}

void nyPostScriptDC::DrawText(const char* text, float x, float y, int combine, int offset) {
  if (!stream || !text) return;
  float w = 0, h = 0;
  // Selects the current font again, which has an effect only when it was marked dirty.
  if (font) SetFont(font);
  GetTextExtent(text, &w, &h, nullptr, nullptr, nullptr, combine, offset);
  if (text_mode == nyTEXT_SOLID) {
    // The background box has its own gsave, so its colour and path vanish at grestore. That is why
    // its colour bypasses the cache in WriteColour.
    stream->Out("gsave newpath\n");
    stream->SetRGBColour(text_background->red, text_background->green, text_background->blue);
    Point(x, y, "moveto");
    Point(x + w, y, "lineto");
    Point(x + w, y + h, "lineto");
    Point(x, y + h, "lineto");
    stream->Out("closepath\nfill grestore\n");
  }
  if (text_foreground->Ok()) WriteColour(text_foreground, false);
  if (pending_font_name) {
    // Compares name and size rather than font objects, so two equal fonts share one findfont.
    if (!written_font_name || strcmp(written_font_name, pending_font_name) ||
        written_font_size != pending_font_size) {
      stream->Out("/");
      stream->Out(pending_font_name);
      stream->Out(" findfont\n");
      stream->Number(pending_font_size);
      stream->Out(" scalefont setfont\n");
      written_font_name = pending_font_name;
      written_font_size = pending_font_size;
    }
    pending_font_name = nullptr;
  }
  // y is the top of the text but "show" starts at the baseline, so the point size is added before
  // the flip. With page height 792, y 100, size 12, scale 1 and origin 0, the baseline lies at
  // 680.
  float p = font ? (float)font->point_size : 10;
  DevicePoint(x * ScaleX() + device_origin_x, page_height - ((y + p) * ScaleY() + device_origin_y),
              "moveto");
  stream->Out("(");
  size_t length = strlen(text);
  for (size_t i = offset > 0 ? (size_t)offset : 0; i < length; i++) {
    char c = text[i];
    // These characters delimit or escape PostScript strings, so each needs a backslash.
    if (c == '(' || c == ')' || c == '\\') stream->Out('\\');
    stream->Out(c);
  }
  stream->Out(")");
  stream->Out(" show\n");
  Widen(x, y);
  Widen(x + w, y + h);
}

// ----------------------------------------------------------------- images

void nyPostScriptDC::WriteImage(float x, float y, float w, float h, nyDC* source, float source_x,
                                float source_y, int style, nyColour* c) {
  if (!stream || !source) return;
  int n = (int)floorf(w), m = (int)floorf(h);
  if (n < 0) n = 0;
  if (m < 0) m = 0;
  // Bytes per sample point: red, green and blue, or a single grey. It must agree with the operator
  // and the hex digits written below.
  int per_pixel = level2 ? 3 : 1;
  // WritePattern passes the complement of a style to ask for a pattern cell instead of an image on
  // the page.
  bool pattern = style < 0;
  int sx = (int)floorf(source_x), sy = (int)floorf(source_y);
  // The lower left corner on the flipped page, hence the subtracted height. The width and height
  // are used as device units, without scaling.
  double X0 = x * ScaleX() + device_origin_x, Y0 = page_height - (y * ScaleY() + device_origin_y) - h;
  if (!pattern) {
    stream->Out("1 dict begin\n/DataString ");
    // Holds one row, refilled for each row: 30 bytes for 10 pixels in colour.
    stream->Integer((long)per_pixel * n);
    stream->Out(" string def\ngsave\n");
    DevicePoint(X0, Y0, "translate");
  } else {
    stream->Out("/DataString ");
    // Holds the whole image, because the paint procedure can run repeatedly while the data can be
    // read from the file only once.
    stream->Integer((long)per_pixel * n * m);
    stream->Out(" string def\n /PaintProc { begin \ngsave\n");
  }
  stream->Number(w);
  stream->Out(" ");
  stream->Number(h);
  stream->Out(" scale\n");
  // This matrix maps the unit square to the image with the first row at the top; the scale above
  // stretches the square to w by h.
  stream->Integer(n);
  stream->Out(" ");
  stream->Integer(m);
  stream->Out(" 8 [ ");
  stream->Integer(n);
  stream->Out(" 0 0 ");
  stream->Integer(-m);
  stream->Out(" 0 ");
  stream->Integer(m);
  stream->Out(" ]\n");
  stream->Out(pattern ? " { DataString } " : "{\n  currentfile DataString readhexstring pop\n} bind");
  stream->Out(level2 ? " false 3 colorimage\n" : " image\n");
  // Defines the procedure first, then fills DataString once from the hex digits that follow.
  if (pattern) stream->Out("grestore\n } def \n { currentfile DataString readhexstring pop pop } exec\n");

  bool mono = source->selected_bitmap && source->selected_bitmap->depth == 1;
  // a pattern's image comes with the complement of its blit style
  bool keep_own = style == nySOLID || style == ~nySOLID;
  nyColour* pixel = new nyColour();
  char hex[8];
  for (int i = 0; i < m; i++) {
    for (int j = 0; j < n; j++) {
      source->GetPixel((float)(sx + j), (float)(sy + i), pixel);
      unsigned char r = pixel->red, g = pixel->green, b = pixel->blue;
      // In a monochrome source black pixels take the given colour, if any, and the others take the
      // background colour unless the style is solid.
      if (mono) {
        if (!r && !g && !b) {
          if (c) r = c->red, g = c->green, b = c->blue;
        } else if (!keep_own) {
          r = background->red, g = background->green, b = background->blue;
        }
      }
      if (level2) {
        snprintf(hex, sizeof hex, "%02x%02x%02x", r, g, b);
      } else {
        double rr = r / 255.0, gg = g / 255.0, bb = b / 255.0;
        // Grey is the root mean square of the components: pure red gives 147, written "93", and
        // white stays 255.
        snprintf(hex, sizeof hex, "%02x", (int)(255 * sqrt((rr * rr + gg * gg + bb * bb) / 3)));
      }
      stream->Out(hex);
    }
    stream->Out("\n");
  }
  if (!pattern) {
    // Closes the gsave and the dictionary opened before the data. The bounding box takes unflipped
    // y values; a pattern cell has no place on the page and leaves it alone.
    stream->Out("grestore\nend\n");
    CalcBoundingBox((float)X0, (float)(y * ScaleY() + device_origin_y));
    CalcBoundingBox((float)(X0 + w), (float)(y * ScaleY() + device_origin_y + h));
  }
}

int nyPostScriptDC::Blit(float x, float y, float w, float h, nyBitmap* bitmap, float source_x,
                         float source_y, int style, nyColour* c) {
  nyMemoryDC* dc = BitmapDC();
  dc->SetBitmap(bitmap);
  if (!dc->GetBitmap()) return 0;
  WriteImage(x, y, w, h, dc, source_x, source_y, style, c);
  // Deselects the bitmap, so the shared context does not keep hold of it between calls.
  dc->SetBitmap(nullptr);
  return 1;
}

// The steps equal the cell size, so the tiles meet without gaps. Blit writes to the context's own
// stream, so out must be that same stream.
void nyPostScriptDC::WritePattern(nyPSStream* out, nyBitmap* stipple, int style, nyColour* c) {
  int w = stipple->width, h = stipple->height;
  out->Out("8 dict\ndup\nbegin\n /PatternType 1 def\n /PaintType 1 def\n /TilingType 1 def\n");
  out->Out(" /BBox [ 0 0 ");
  out->Integer(w);
  out->Out(" ");
  out->Integer(h);
  out->Out(" ] def\n /XStep ");
  out->Integer(w);
  out->Out(" def\n /YStep ");
  out->Integer(h);
  out->Out(" def\n");
  // The complement is negative even for style 0, which becomes -1; a plain minus sign could not
  // mark it.
  Blit(0, 0, (float)w, (float)h, stipple, 0, 0, ~style, c);
  // The earlier "dup" leaves the dictionary on the stack after "end", where makepattern takes it.
  out->Out("end\n matrix makepattern setpattern\n");
}
