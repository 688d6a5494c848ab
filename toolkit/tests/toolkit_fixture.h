/* The shared fixture of the toolkit's tests: collections with a scrubbed
   stack, hidden addresses, a private settings home, plain native windows
   and memory drawing contexts whose pixels can be read back. */
#ifndef TOOLKIT_TESTS_TOOLKIT_FIXTURE_H
#define TOOLKIT_TESTS_TOOLKIT_FIXTURE_H

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gc.h"

/* A remembered address that does not keep its object alive. */
struct Hidden {
  GC_word bits = 0;
  Hidden() = default;
  explicit Hidden(const void *p) : bits(~(GC_word)p) {}
  void *get() const { return (void *)~bits; }
};

/* Zeroes a stretch of the stack below the caller and the scratch
   registers, so that dead pointers in old frames keep nothing alive. */
void scrub_stack();

static inline __attribute__((always_inline)) void collect_clean(int times = 2) {
  for (int i = 0; i < times; i++) {
    scrub_stack();
    GC_collect_now();
  }
}

/* A memory drawing context over a 32-bit top-down DIB section. */
struct MemoryCanvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  unsigned *bits = nullptr;
  int width = 0, height = 0;

  MemoryCanvas(int w, int h);
  ~MemoryCanvas();
  /* 0x00RRGGBB of a pixel. */
  unsigned Pixel(int x, int y) const { return bits[y * width + x] & 0xFFFFFF; }
};

class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /* A fresh temporary folder of this test, removed at tear-down. */
  const std::string &TempDir();
  /* A file path inside TempDir. */
  std::string TempPath(const char *name);
  /* Points HOMEDRIVE and HOMEPATH at TempDir; restored at tear-down. */
  void UsePrivateHome();
  /* Sets (or with null unsets) an environment variable until tear-down. */
  void SetEnv(const char *name, const char *value);
  /* A shown top-level window of the given class, destroyed at tear-down. */
  HWND MakeWindow(const char *class_name = "nyFrameClass", int w = 200, int h = 150);
  /* Dispatches the messages already queued. */
  void PumpMessages();

 private:
  std::string temp_dir_;
  std::vector<std::pair<std::string, std::string>> saved_env_; /* "\x01" for unset */
  std::vector<HWND> windows_;
};

/* Writes bytes to a file as they are. */
void WriteFileBytes(const std::string &path, const std::string &bytes);
/* The whole file, or "" when it cannot be read. */
std::string ReadFileBytes(const std::string &path);

#endif
