/* tolvin-patch IMAGE PAYLOAD OUTPUT: writes OUTPUT as IMAGE with its baked
   argument area set to load PAYLOAD, which is appended. IMAGE is not
   changed; OUTPUT is written whole or not at all. */
#include <stdio.h>

#include <string>

#include "app/baked_patch.h"

namespace {

bool read_file(const char *path, std::string *s) {
  FILE *f = fopen(path, "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s->append(buf, n);
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

bool write_file(const std::string &path, const std::string &s) {
  std::string temp = path + ".part";
  FILE *f = fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(s.data(), 1, s.size(), f) == s.size();
  ok = fclose(f) == 0 && ok;
  remove(path.c_str());
  if (!ok || rename(temp.c_str(), path.c_str())) {
    remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: tolvin-patch IMAGE PAYLOAD OUTPUT\n");
    return 2;
  }
  std::string image, payload, out, error;
  if (!read_file(argv[1], &image)) {
    fprintf(stderr, "tolvin-patch: cannot read %s\n", argv[1]);
    return 1;
  }
  if (!read_file(argv[2], &payload)) {
    fprintf(stderr, "tolvin-patch: cannot read %s\n", argv[2]);
    return 1;
  }
  if (!baked_patch::patch(image, payload, &out, &error)) {
    fprintf(stderr, "tolvin-patch: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (!write_file(argv[3], out)) {
    fprintf(stderr, "tolvin-patch: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
