# The updater program: the real ferrowin.exe in temporary installations beside the sample
# client, and its window run inside the test process.
suite_add_gtest(ferrowin_tests PREFIX updater_ferrowin
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FerrowinProgramTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FerrowinWindowTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FerrowinNamesTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FerrowinClientProcessTest.cpp
  LIBS ferrowin_app updater_test_support)
add_dependencies(ferrowin_tests ferrowin sample_client)
