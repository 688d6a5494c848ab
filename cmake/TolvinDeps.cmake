# The two cross-built libraries from the dependency cache that ./setup fills:
#   deps::jpeg  libjpeg (6b API)      <cache>/libjpeg/{include,lib}
#   deps::xpm   libXpm (FOR_MSW)      <cache>/libxpm/{include,lib}

if(DEFINED ENV{TOLVIN_DEPS} AND NOT TOLVIN_DEPS)
  set(TOLVIN_DEPS "$ENV{TOLVIN_DEPS}")
endif()
if(NOT TOLVIN_DEPS)
  set(TOLVIN_DEPS "$ENV{HOME}/.cache/tolvin-deps")
endif()
set(TOLVIN_DEPS "${TOLVIN_DEPS}" CACHE PATH "Dependency cache filled by ./setup")

function(tolvin_import_dep target dir lib header)
  set(prefix "${TOLVIN_DEPS}/${dir}")
  if(NOT EXISTS "${prefix}/.built" OR NOT EXISTS "${prefix}/lib/${lib}" OR NOT EXISTS "${prefix}/include/${header}")
    message(FATAL_ERROR "${dir} is not built in ${TOLVIN_DEPS}: run ./setup")
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION "${prefix}/lib/${lib}"
    INTERFACE_INCLUDE_DIRECTORIES "${prefix}/include")
endfunction()

tolvin_import_dep(deps::jpeg libjpeg libjpeg.a jpeglib.h)
tolvin_import_dep(deps::xpm libxpm libXpm.a X11/xpm.h)
# xpm.h describes the Windows flavour only with FOR_MSW; its images are
# GDI bitmaps.
set_property(TARGET deps::xpm PROPERTY INTERFACE_COMPILE_DEFINITIONS FOR_MSW)
set_property(TARGET deps::xpm PROPERTY INTERFACE_LINK_LIBRARIES gdi32)
