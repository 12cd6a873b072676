# The updater program: the real ferrowin.exe in temporary installations beside a sample
# client, and its window run inside the test process.
find_package(Qt5 5.15 REQUIRED COMPONENTS Widgets)
add_executable(ferrowin_sample_client ${CMAKE_CURRENT_LIST_DIR}/FerrowinSampleClient.cpp)
# Copied into temporary installations and the sample: it carries its platform layer inside.
target_link_libraries(ferrowin_sample_client PRIVATE platform_win32_ui_static Qt5::Widgets)
set_target_properties(ferrowin_sample_client PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SUITE_TEST_BIN_DIR})

add_library(ferrowin_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/FerrowinFixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TempDir.cpp)
target_include_directories(ferrowin_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(ferrowin_test_support PUBLIC updater_core testbed_process)
target_compile_definitions(ferrowin_test_support PUBLIC
  SUITE_BIN_DIR="${SUITE_BIN_DIR}"
  FERROWIN_SAMPLE_CLIENT="$<TARGET_FILE:ferrowin_sample_client>")

suite_add_gtest(ferrowin_tests PREFIX ferrowin
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FerrowinProgramTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FerrowinWindowTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FerrowinNamesTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FerrowinClientProcessTest.cpp
  LIBS ferrowin_app ferrowin_test_support)
add_dependencies(ferrowin_tests ferrowin ferrowin_sample_client)
