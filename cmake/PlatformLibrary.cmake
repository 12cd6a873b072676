# The platform layers are built twice from one compilation of their sources:
#   <name>         shared: windows, handles, message queues, the last error and the application
#                  object belong to the process, so every module of a shell process (the
#                  program, the libraries it loads, the outside stand-ins) and its tests link
#                  this one, and the process has one platform state;
#   <name>_static  static: for the stand-alone programs that load no such library
#                  (ferrowin.exe, KWDataReset.exe) and the sample clients copied beside them.
# A process must never hold both: a static copy inside one module and the shared one in
# another would give it two window tables and two last errors.
include_guard(GLOBAL)

# platform_add_library(<name> SOURCES ... [PLATFORM_DEPS <platform library>...] [DEPS <other>...])
# PLATFORM_DEPS name shared platform libraries; the static variant links their _static twins.
function(platform_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PLATFORM_DEPS;DEPS" ${ARGN})
  add_library(${name}_objects OBJECT ${ARG_SOURCES})
  target_include_directories(${name}_objects PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name}_objects PUBLIC ${ARG_PLATFORM_DEPS} ${ARG_DEPS})

  set(static_deps)
  foreach(dep IN LISTS ARG_PLATFORM_DEPS)
    list(APPEND static_deps ${dep}_static)
  endforeach()

  add_library(${name} SHARED $<TARGET_OBJECTS:${name}_objects>)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PLATFORM_DEPS} ${ARG_DEPS})

  add_library(${name}_static STATIC $<TARGET_OBJECTS:${name}_objects>)
  target_include_directories(${name}_static PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name}_static PUBLIC ${static_deps} ${ARG_DEPS})
endfunction()
