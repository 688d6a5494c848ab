/* The settings file (a private profile, "tolvin.ini") and the user's and
   machine's identity.

   Reads pass the default text "$$default": a key that is absent, empty or
   holds exactly that text counts as absent, the read answers 0 and the
   caller's value stays as it was. Writes without a file go to the default
   settings file, where reads without a file look. */
#ifndef TOOLKIT_DRAW_SETTINGS_H
#define TOOLKIT_DRAW_SETTINGS_H

#include <stddef.h>

/* Longest value a read returns, in bytes with the terminator. */
const size_t kResourceRead = 1000;

/* Sets the default settings file (kept as a copy). */
void nySetResourceFile(const char *path);
const char *nyGetResourceFile();

/* The section of the application's own settings: what the installed
   source answers (the windows layer installs the application's name),
   "tolvin" while none is installed. */
void nySetSettingsSectionSource(const char *(*source)());
const char *nySettingsSection();

/* With file null the default settings file is read; with neither, the
   answer is 1 and value becomes "". On success the old text in *value is
   dropped and a fresh copy stored. */
int nyGetResource(const char *section, const char *key, char **value, const char *file = nullptr);
int nyGetResource(const char *section, const char *key, long *value, const char *file = nullptr);
int nyGetResource(const char *section, const char *key, int *value, const char *file = nullptr);
int nyGetResource(const char *section, const char *key, float *value, const char *file = nullptr);

/* Answers the platform's success flag; 0 when no file is known. */
int nyWriteResource(const char *section, const char *key, const char *value, const char *file = nullptr);
int nyWriteResource(const char *section, const char *key, long value, const char *file = nullptr);
int nyWriteResource(const char *section, const char *key, int value, const char *file = nullptr);
int nyWriteResource(const char *section, const char *key, float value, const char *file = nullptr);

/* Identity into a caller's buffer of n bytes (at most n - 1 characters,
   always terminated); 1 when the result is not empty. */
int nyGetHostName(char *buffer, int n);
int nyGetUserId(char *buffer, int n);
int nyGetUserName(char *buffer, int n);
int nyGetEmailAddress(char *buffer, int n);

#endif
