# The updater program: the real ferrowin.exe in temporary installations beside a sample
# client, and its window run inside the test process.
add_library(ferrowin_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/FerrowinFixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TempDir.cpp)
target_include_directories(ferrowin_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(ferrowin_test_support PUBLIC updater_core testbed_process)
target_compile_definitions(ferrowin_test_support PUBLIC
  SUITE_BIN_DIR="${SUITE_BIN_DIR}")

suite_add_gtest(ferrowin_tests PREFIX ferrowin
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FerrowinProgramTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FerrowinWindowTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FerrowinNamesTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FerrowinClientProcessTest.cpp
  LIBS ferrowin_app ferrowin_test_support)
add_dependencies(ferrowin_tests ferrowin sample_client)
