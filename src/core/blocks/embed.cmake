# Writes OUT: the table of blocks.h from DIR/blocks.list, each entry with
# the text of DIR/<file>.ss.
file(STRINGS ${DIR}/blocks.list lines)
set(out "/* Generated from src/core/blocks by embed.cmake. */\n#include \"core/blocks/blocks.h\"\n\n")
# The blocks expand into the class and unit forms and call their built-ins:
# referring to those units' initialisations keeps them in every executable
# that carries the blocks.
string(APPEND out "extern \"C\" void (*const scheme_macro_block_units[])(Scheme_Env *) = {\n")
string(APPEND out "  scheme_init_object, scheme_init_class_syntax, scheme_init_unit};\n\n")
string(APPEND out "extern \"C\" const Scheme_Macro_Block scheme_macro_blocks[] = {\n")
foreach(line ${lines})
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  string(REPLACE " " ";" parts "${line}")
  list(GET parts 0 file)
  list(GET parts 1 kind)
  list(SUBLIST parts 2 -1 names)
  if(NOT EXISTS ${DIR}/${file}.ss)
    message(FATAL_ERROR "blocks.list: no source ${file}.ss")
  endif()
  file(READ ${DIR}/${file}.ss text)
  set(quoted "")
  foreach(n ${names})
    string(APPEND quoted "\"${n}\", ")
  endforeach()
  string(APPEND out "  {\"${file}\", '${kind}', {${quoted}}, R\"lumexblock(${text})lumexblock\"},\n")
endforeach()
string(APPEND out "  {0, 0, {0}, 0}};\n")
file(WRITE ${OUT} "${out}")

# The signed-unit library, loaded on the first signed-unit expansion.
file(READ ${DIR}/unitsig.ss text)
file(APPEND ${OUT} "\nextern \"C\" const char *const scheme_unitsig_library_source = R\"lumexblock(${text})lumexblock\";\n")
