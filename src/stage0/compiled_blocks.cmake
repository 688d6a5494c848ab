# The built-in macro blocks in compiled form. lumex-stage0 is the interpreter
# with its blocks in source form: run under the emulator at build time, it
# starts up, compiles every expression of every block into the compiled-code
# format and writes them as a C++ table. An executable that links the table
# reads the compiled blocks at start-up instead of the source.
#
# With USE_COMPILED_MACROS 1 in schminc.h lumex itself carries the table;
# otherwise lumex-cblocks (lumex with the table) is built for the tests.
add_executable(lumex-stage0 ${CMAKE_CURRENT_LIST_DIR}/lumex_stage0.cpp)
target_link_libraries(lumex-stage0 PRIVATE scheme)

set(COMPILED_BLOCKS_CPP ${CMAKE_CURRENT_BINARY_DIR}/compiled_macro_blocks.cpp)
add_custom_command(OUTPUT ${COMPILED_BLOCKS_CPP}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${COMPILED_BLOCKS_CPP}
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:lumex-stage0> ${COMPILED_BLOCKS_CPP}
  COMMAND ${CMAKE_COMMAND} -E md5sum ${COMPILED_BLOCKS_CPP}
  DEPENDS lumex-stage0
  COMMENT "Compiling the built-in macro blocks with lumex-stage0"
  VERBATIM)

set(_schminc ${CMAKE_CURRENT_LIST_DIR}/../schminc.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_schminc})
file(STRINGS ${_schminc} _use_compiled_macros REGEX "^#define USE_COMPILED_MACROS[ \t]+1")
if(_use_compiled_macros AND TARGET lumex)
  target_sources(lumex PRIVATE ${COMPILED_BLOCKS_CPP})
  set(LUMEX_WITH_COMPILED_BLOCKS lumex)
else()
  add_executable(lumex-cblocks ${CMAKE_CURRENT_LIST_DIR}/../main/lumex.cpp ${COMPILED_BLOCKS_CPP})
  target_link_libraries(lumex-cblocks PRIVATE scheme)
  set(LUMEX_WITH_COMPILED_BLOCKS lumex-cblocks)
endif()

# C++ tests that read the compiled blocks.
foreach(t compiled_code_fuzz_test compiled_blocks_test)
  if(TARGET ${t})
    target_sources(${t} PRIVATE ${COMPILED_BLOCKS_CPP})
  endif()
endforeach()

# Scheme-level tests that must also pass with the compiled blocks.
foreach(t compiled_blocks compiled_code_roundtrip)
  set(f ${CMAKE_CURRENT_LIST_DIR}/../io/tests/${t}.ss)
  if(EXISTS ${f})
    add_test(NAME ss-${t}-compiled-blocks COMMAND ${LUMEX_WITH_COMPILED_BLOCKS} ${f}
             WORKING_DIRECTORY ${SCHEME_SS_TEST_DIR})
  endif()
endforeach()
