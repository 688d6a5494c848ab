# Built-in macro blocks: each *.ss here becomes a string in the library,
# evaluated in order when the basic environment is built.
file(GLOB MACRO_BLOCK_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.ss)
list(SORT MACRO_BLOCK_SOURCES)
set(MACRO_BLOCKS_CPP ${CMAKE_CURRENT_BINARY_DIR}/macro_blocks.cpp)
string(REPLACE ";" "|" MACRO_BLOCK_ARG "${MACRO_BLOCK_SOURCES}")
add_custom_command(OUTPUT ${MACRO_BLOCKS_CPP}
  COMMAND ${CMAKE_COMMAND} -DOUT=${MACRO_BLOCKS_CPP} -DSOURCES=${MACRO_BLOCK_ARG}
          -P ${CMAKE_CURRENT_LIST_DIR}/embed.cmake
  DEPENDS ${MACRO_BLOCK_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/embed.cmake
  VERBATIM)
target_sources(scheme PRIVATE ${MACRO_BLOCKS_CPP})
