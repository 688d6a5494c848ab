/* Settings reads and writes through the private-profile calls, and the
   identity values from the environment and the platform profile. */
#include "toolkit/draw/settings.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "gc.h"
#include "toolkit/draw/string_utils.h"

namespace {

// Reads and writes typed settings in a private-profile file and finds the identity of the user and
// the machine. The number reads all go through the text read and the number writes through the
// text write, so the choice of file and the test for an absent key each sit in one place. The
// default file name is shared state, set by nySetResourceFile. The identity functions leave it
// alone: they ask the environment, the Windows profile or both.
const char kAbsent[] = "$$default";
const char kIdentitySection[] = "Nyvel";

char *resource_file;
bool resource_file_rooted;

}  // namespace

void nySetResourceFile(const char *path)
{
  // This static pointer keeps the collected copy alive, so it is registered as a root before the
  // first copy is stored, and once only however often the file changes.
  if (!resource_file_rooted) {
    GC_add_root(resource_file);
    resource_file_rooted = true;
  }
  resource_file = path ? nyCopyString(path) : nullptr;
}

const char *nyGetResourceFile() { return resource_file; }

namespace {

const char *(*settings_section_source)(); /* a plain function */

}  // namespace

void nySetSettingsSectionSource(const char *(*source)()) { settings_section_source = source; }

const char *nySettingsSection() { return settings_section_source ? settings_section_source() : "tolvin"; }

int nyGetResource(const char *section, const char *key, char **value, const char *file)
{
  if (!file) file = resource_file;
  if (!file) {
    *value = nyCopyString("");
    return 1;
  }
  char text[kResourceRead];
  text[0] = 0;
  DWORD n = GetPrivateProfileStringA(section, key, kAbsent, text, sizeof(text), file);
  // A missing key makes the call hand back kAbsent, while a key with nothing after its equals sign
  // gives a length of 0.
  if (n == 0 || strcmp(text, kAbsent) == 0) return 0;
  *value = nyCopyString(text, strnlen(text, sizeof(text) - 1));
  return 1;
}

int nyGetResource(const char *section, const char *key, long *value, const char *file)
{
  // An empty text (no settings file at all) is no number: the caller keeps its default.
  char *text = nullptr;
  if (!nyGetResource(section, key, &text, file) || !*text) return 0;
  *value = strtol(text, nullptr, 10);
  // Text with no leading number still counts as read: "12px" stores 12 and "abc" stores 0.
  return 1;
}

int nyGetResource(const char *section, const char *key, int *value, const char *file)
{
  // Set only by a successful read, so a failed one leaves the caller's value untouched.
  long n;
  if (!nyGetResource(section, key, &n, file)) return 0;
  *value = (int)n;
  return 1;
}

int nyGetResource(const char *section, const char *key, float *value, const char *file)
{
  char *text = nullptr;
  if (!nyGetResource(section, key, &text, file) || !*text) return 0;
  *value = (float)strtod(text, nullptr);
  return 1;
}

int nyWriteResource(const char *section, const char *key, const char *value, const char *file)
{
  if (!file) file = resource_file;
  if (!file) return 0;
  // A null value makes the platform call delete the key, and a null key deletes the whole section.
  return WritePrivateProfileStringA(section, key, value, file) ? 1 : 0;
}

int nyWriteResource(const char *section, const char *key, long value, const char *file)
{
  char text[32];
  snprintf(text, sizeof(text), "%ld", value);
  return nyWriteResource(section, key, text, file);
}

int nyWriteResource(const char *section, const char *key, int value, const char *file)
{
  char text[32];
  snprintf(text, sizeof(text), "%d", value);
  return nyWriteResource(section, key, text, file);
}

int nyWriteResource(const char *section, const char *key, float value, const char *file)
{
  char text[64];
  // Four decimals are kept, so 1.5 is written as "1.5000" and 0.00001 as "0.0000", which reads
  // back as 0.
  snprintf(text, sizeof(text), "%.4f", (double)value);
  return nyWriteResource(section, key, text, file);
}

namespace {

/* Copies text into the buffer within its size; 1 when not empty. */
int fill(char *buffer, int n, const char *text)
{
  if (!buffer || n <= 0) return 0;
  snprintf(buffer, (size_t)n, "%s", text ? text : "");
  return buffer[0] != 0;
}

int from_profile(const char *key, const char *fallback, char *buffer, int n)
{
  if (!buffer || n <= 0) return 0;
  GetProfileStringA(kIdentitySection, key, fallback, buffer, (DWORD)n);
  buffer[n - 1] = 0;
  return buffer[0] != 0;
}

}  // namespace

int nyGetHostName(char *buffer, int n)
{
  // A variable that is found settles the answer even when its text is empty; the profile is then
  // not asked.
  if (const char *v = getenv("SYSTEM_NAME")) return fill(buffer, n, v);
  return from_profile("HostName", "noname", buffer, n);
}

int nyGetUserId(char *buffer, int n)
{
  if (const char *v = getenv("USER")) return fill(buffer, n, v);
  if (const char *v = getenv("LOGNAME")) return fill(buffer, n, v);
  return from_profile("UserId", "anonymous", buffer, n);
}

int nyGetUserName(char *buffer, int n) { return from_profile("UserName", "Unknown User", buffer, n); }

int nyGetEmailAddress(char *buffer, int n)
{
  char user[64], host[64];
  if (!nyGetUserId(user, sizeof(user)) || !nyGetHostName(host, sizeof(host))) {
    if (buffer && n > 0) buffer[0] = 0;
    return 0;
  }
  // Each part has at most 63 characters, so the longest text takes 63 + 1 + 63 characters and a
  // terminator, 128 bytes.
  char text[130];
  snprintf(text, sizeof(text), "%s@%s", user, host);
  return fill(buffer, n, text);
}
