/* Rewriting the 64-byte baked argument area of an executable image and
   appending a payload. The area is found from the PE section table: exactly
   one section ".tolvarg" of 64 bytes, holding an unpatched area ("[",
   blanks, "]"). The image must end where its PE data ends (its last
   section, or the symbol and string tables after it), so that an image
   that already carries a payload is never patched again. */
#ifndef APP_BAKED_PATCH_H
#define APP_BAKED_PATCH_H

#include <stddef.h>

#include <string>
#include <vector>

namespace baked_patch {

constexpr size_t AREA_SIZE = 64;

struct Area_Place {
  size_t offset = 0;    /* file offset of the area */
  size_t image_end = 0; /* where the PE data ends */
};

/* Finds the one unpatched area; answers the reason in words when there is
   not exactly one of the right size and shape. */
bool find_area(const std::string &image, Area_Place *place, std::string *error);

/* The area of the given entries: the "!" marker, length-prefixed texts
   with their NUL, the 0 length, blanks and "]"; false when they do not fit. */
bool build_area(const std::vector<std::string> &entries, std::string *area);

/* The finished program: the image with its area holding "-k", the start
   and end offsets of the payload and "-mvq-", then the payload. */
bool patch(const std::string &image, const std::string &payload, std::string *out, std::string *error);

}  // namespace baked_patch

#endif
