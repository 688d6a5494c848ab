/* Exclusive temporary files under unpredictable names for image snips. */
#include "editor/image_snip_temp_file.h"

#include <bcrypt.h>

#include <cstdio>
#include <cstring>

// Names drawn before giving up: with 64 random bits a clash means that
// someone holds the name on purpose, and a fresh draw escapes it.
static const int kAttempts = 16;

static bool system_random(void *bytes, size_t n) {
  return BCRYPT_SUCCESS(
      BCryptGenRandom(nullptr, static_cast<PUCHAR>(bytes), static_cast<ULONG>(n), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

static nyRandomSource random_source = system_random;

void nySetImageTempRandomSource(nyRandomSource source) { random_source = source ? source : system_random; }

HANDLE nyCreateImageTempFile(const char *prefix, char *name) {
  name[0] = 0;
  char dir[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof dir, dir);
  // The directory, the prefix, 16 digits, ".tmp" and the terminator.
  if (n == 0 || n + strlen(prefix) + 21 > MAX_PATH) return INVALID_HANDLE_VALUE;
  for (int i = 0; i < kAttempts; i++) {
    unsigned char r[8];
    if (!random_source(r, sizeof r)) break;
    char *p = name + snprintf(name, MAX_PATH, "%s%s", dir, prefix);
    for (unsigned char b : r) p += snprintf(p, 3, "%02x", b);
    strcpy(p, ".tmp");
    HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    DWORD e = GetLastError();
    if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS) break;
  }
  name[0] = 0;
  return INVALID_HANDLE_VALUE;
}
