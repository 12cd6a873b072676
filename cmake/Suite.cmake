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
# test kit (testsupport/) and its main (each test program's home, user state and runtime folders
# its own); FIXTURES names CTest fixtures its tests require (such as sample_layout, the sample
# installation laid out before them); ELSEWHERE names tests (Suite.Test) left out here because
# the caller registers them where they run.
# Tests on a virtual display are registered one by one with the label display (`ctest -L
# display` runs them alone): DISPLAY names tests that start their displays themselves (the kit's
# CXvfb, or its launcher for their children); ON_XVFB names tests run whole on a display of their
# own through the kit's launcher (on-xvfb, with the screen XVFB_SCREEN, default 1280x1024x24;
# it sets Qt's xcb platform). A test that skips there (its tools missing) counts as skipped.
# suite_add_gtest(<target> PREFIX <prefix> SOURCES ... LIBS ... [ENVIRONMENT VAR=value ...] [FIXTURES name ...]
#                 [ELSEWHERE Suite.Test ...] [DISPLAY Suite.Test ...] [ON_XVFB Suite.Test ...] [XVFB_SCREEN WxHxD])
function(suite_add_gtest target)
  cmake_parse_arguments(ARG "" "PREFIX;XVFB_SCREEN" "SOURCES;LIBS;ENVIRONMENT;FIXTURES;ELSEWHERE;DISPLAY;ON_XVFB" ${ARGN})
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
  set(apart ${ARG_ELSEWHERE} ${ARG_DISPLAY} ${ARG_ON_XVFB})
  if(apart)
    string(JOIN ":" elsewhere ${apart})
    set(filter TEST_FILTER "-${elsewhere}")
  endif()
  gtest_discover_tests(${target}
    TEST_PREFIX "${ARG_PREFIX}."
    ${filter}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENVIRONMENT}" ${fixtures})
  if(ARG_DISPLAY OR ARG_ON_XVFB)
    add_dependencies(${target} on_xvfb)
  endif()
  foreach(test IN LISTS ARG_DISPLAY)
    add_test(NAME ${ARG_PREFIX}.${test} COMMAND ${target} --gtest_filter=${test})
    _suite_display_test(${ARG_PREFIX}.${test} "QT_QPA_PLATFORM=offscreen;${ARG_ENVIRONMENT}" "${ARG_FIXTURES}")
  endforeach()
  if(NOT ARG_XVFB_SCREEN)
    set(ARG_XVFB_SCREEN 1280x1024x24)
  endif()
  foreach(test IN LISTS ARG_ON_XVFB)
    add_test(NAME ${ARG_PREFIX}.${test}
      COMMAND on_xvfb --screen ${ARG_XVFB_SCREEN} -- $<TARGET_FILE:${target}> --gtest_filter=${test})
    _suite_display_test(${ARG_PREFIX}.${test} "${ARG_ENVIRONMENT}" "${ARG_FIXTURES}")
  endforeach()
endfunction()

function(_suite_display_test name environment fixtures)
  set_tests_properties(${name} PROPERTIES
    LABELS display
    ENVIRONMENT "${environment}"
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  if(fixtures)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${fixtures}")
  endif()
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
