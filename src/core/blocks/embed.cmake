# Writes OUT: a C++ table of (name, text) pairs of the SOURCES files
# ("|"-separated), ending in a null name.
string(REPLACE "|" ";" SOURCES "${SOURCES}")
set(out "/* Generated from src/core/blocks by embed.cmake. */\n")
string(APPEND out "extern \"C\" const char *const scheme_macro_block_sources[] = {\n")
foreach(f ${SOURCES})
  get_filename_component(n ${f} NAME_WE)
  file(READ ${f} text)
  string(APPEND out "  \"${n}\",\n  R\"lumexblock(${text})lumexblock\",\n")
endforeach()
string(APPEND out "  0};\n")
file(WRITE ${OUT} "${out}")
