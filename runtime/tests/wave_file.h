/* A small wave file for the tests that play sounds. */
#ifndef RUNTIME_TESTS_WAVE_FILE_H
#define RUNTIME_TESTS_WAVE_FILE_H

#include <stdio.h>

#include <string>

// A tenth of a second of 8-bit mono silence.
inline void write_wav(const std::string &path) {
  const unsigned rate = 8000, samples = 800;
  FILE *f = fopen(path.c_str(), "wb");
  auto u32 = [&](unsigned v) { fwrite(&v, 4, 1, f); };
  auto u16 = [&](unsigned short v) { fwrite(&v, 2, 1, f); };
  fwrite("RIFF", 1, 4, f);
  u32(36 + samples);
  fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate);
  u16(1);
  u16(8);
  fwrite("data", 1, 4, f);
  u32(samples);
  for (unsigned i = 0; i < samples; i++) fputc(128, f);
  fclose(f);
}

#endif
