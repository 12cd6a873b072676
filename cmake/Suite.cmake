# Build conventions of the suite: every deliverable keeps its Windows file name in
# build/bin (ELF files found through $ORIGIN run paths), warnings are errors-in-waiting,
# and tests are GoogleTest executables registered with CTest under a name prefix.

set(SUITE_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(SUITE_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/tests)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${SUITE_BIN_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${SUITE_BIN_DIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

add_compile_options(-Wall -Wextra)

# SUITE_SANITIZE=address builds everything with AddressSanitizer (a separate build tree).
set(SUITE_SANITIZE "" CACHE STRING "Sanitizer to build with (address, undefined or empty)")
if(SUITE_SANITIZE)
  add_compile_options(-fsanitize=${SUITE_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${SUITE_SANITIZE})
endif()

# A program under its Windows name: suite_add_program(<target> <WindowsName.exe> [SUBDIR dir] SOURCES ...)
function(suite_add_program target winname)
  cmake_parse_arguments(ARG "" "SUBDIR" "SOURCES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  _suite_windows_name(${target} ${winname} "${ARG_SUBDIR}")
endfunction()

# A shared library under its Windows name: suite_add_dll(<target> <Name.dll> [SUBDIR dir] SOURCES ...)
function(suite_add_dll target winname)
  cmake_parse_arguments(ARG "" "SUBDIR" "SOURCES" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  _suite_windows_name(${target} ${winname} "${ARG_SUBDIR}")
endfunction()

function(_suite_windows_name target winname subdir)
  get_filename_component(base ${winname} NAME_WE)
  get_filename_component(ext ${winname} LAST_EXT)
  set(outdir ${SUITE_BIN_DIR})
  set(rpath "$ORIGIN")
  if(subdir)
    set(outdir ${SUITE_BIN_DIR}/${subdir})
    set(rpath "$ORIGIN:$ORIGIN/..")
  endif()
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${base} PREFIX "" SUFFIX "${ext}"
    RUNTIME_OUTPUT_DIRECTORY ${outdir}
    LIBRARY_OUTPUT_DIRECTORY ${outdir}
    BUILD_RPATH "${rpath}")
endfunction()

# A GoogleTest executable whose tests CTest lists as <prefix>.<Suite>.<Test>, linked with the
# test kit (testsupport/) and its main (each test program's home and user state in folders of its
# own); FIXTURES names CTest fixtures its tests require (such as sample_layout, the sample
# installation laid out before them); ELSEWHERE names tests (Suite.Test) left out here because
# the caller registers them where they run (on a display, say):
# suite_add_gtest(<target> PREFIX <prefix> SOURCES ... LIBS ... [ENVIRONMENT VAR=value ...] [FIXTURES name ...]
#                 [ELSEWHERE Suite.Test ...])
function(suite_add_gtest target)
  cmake_parse_arguments(ARG "" "PREFIX" "SOURCES;LIBS;ENVIRONMENT;FIXTURES;ELSEWHERE" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} testsupport testsupport_main GTest::gtest Threads::Threads)
  target_compile_definitions(${target} PRIVATE
    SUITE_BIN_DIR="${SUITE_BIN_DIR}"
    SUITE_TEST_BIN_DIR="${SUITE_TEST_BIN_DIR}"
    SUITE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${SUITE_TEST_BIN_DIR}
    BUILD_RPATH "${SUITE_BIN_DIR}")
  if(NOT ARG_PREFIX)
    set(ARG_PREFIX ${target})
  endif()
  set(fixtures)
  if(ARG_FIXTURES)
    string(REPLACE ";" "\\;" required "${ARG_FIXTURES}")
    set(fixtures FIXTURES_REQUIRED "${required}")
  endif()
  set(filter)
  if(ARG_ELSEWHERE)
    string(JOIN ":" elsewhere ${ARG_ELSEWHERE})
    set(filter TEST_FILTER "-${elsewhere}")
  endif()
  gtest_discover_tests(${target}
    TEST_PREFIX "${ARG_PREFIX}."
    ${filter}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENVIRONMENT}" ${fixtures})
endfunction()

# Gives a program or library a version resource ("a.b.c.d" as file and product version),
# readable with GetFileVersionInfoW/VerQueryValueW.
function(suite_version_resource target version)
  string(REPLACE "." ";" parts "${version}")
  list(GET parts 0 v0)
  list(GET parts 1 v1)
  list(GET parts 2 v2)
  list(GET parts 3 v3)
  math(EXPR ms "(${v0} << 16) | ${v1}" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR ls "(${v2} << 16) | ${v3}" OUTPUT_FORMAT HEXADECIMAL)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_resource.c)
  file(WRITE ${source}.in
    "/* Generated: the fixed version record of ${target}. */\n"
    "__attribute__((used, section(\".win32_version\")))\n"
    "static const unsigned int s_versionRecord[13] = {\n"
    "  0xFEEF04BDu, 0x00010000u, ${ms}u, ${ls}u, ${ms}u, ${ls}u, 0x3Fu, 0u, 0x00040004u, 1u, 0u, 0u, 0u};\n")
  configure_file(${source}.in ${source} COPYONLY)
  target_sources(${target} PRIVATE ${source})
endfunction()
