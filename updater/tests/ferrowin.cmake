# The updater program: the real ferrowin.exe in temporary installations beside the sample
# client, and its window run inside the test process.
find_package(Qt5 5.15 REQUIRED COMPONENTS Widgets)
suite_add_gtest(ferrowin_tests PREFIX updater_ferrowin
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FerrowinProgramTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FerrowinWindowTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FerrowinNamesTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FerrowinClientProcessTest.cpp
  LIBS ferrowin_app updater_test_support)
set_target_properties(ferrowin_tests PROPERTIES AUTOMOC ON)
add_dependencies(ferrowin_tests ferrowin sample_client)
