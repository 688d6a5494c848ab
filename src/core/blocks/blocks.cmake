# Built-in macro blocks: blocks.list names them in evaluation order; each
# NN-name.ss becomes the source text of its entry in the generated table
# (blocks.h), evaluated when the basic environment is built. unitsig.ss, the
# signed-unit library, is embedded beside them and loaded on first use.
file(GLOB MACRO_BLOCK_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.ss)
set(MACRO_BLOCKS_CPP ${CMAKE_CURRENT_BINARY_DIR}/macro_blocks.cpp)
add_custom_command(OUTPUT ${MACRO_BLOCKS_CPP}
  COMMAND ${CMAKE_COMMAND} -DOUT=${MACRO_BLOCKS_CPP} -DDIR=${CMAKE_CURRENT_LIST_DIR}
          -P ${CMAKE_CURRENT_LIST_DIR}/embed.cmake
  DEPENDS ${MACRO_BLOCK_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/blocks.list ${CMAKE_CURRENT_LIST_DIR}/unitsig.ss ${CMAKE_CURRENT_LIST_DIR}/embed.cmake
  VERBATIM)
target_sources(scheme PRIVATE ${MACRO_BLOCKS_CPP})
