# The updater against hostile services and packages: the real ferrowin.exe in copies of the
# sample installation, against a testbed server that misbehaves on purpose, and packages
# written as a Windows tool writes them (Python's zipfile).
suite_add_gtest(hostile_tests PREFIX updater_hostile
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HostileTest.cpp
  LIBS updater_test_support JsonCpp::JsonCpp
  FIXTURES sample_layout)
add_dependencies(hostile_tests ferrowin sample_client sample_kit mkpackages testbed-server)
