# The update pass in the test's process: each branch of the engine's run against copies of
# the sample installation and the testbed server.
suite_add_gtest(updater_pass_tests PREFIX updater_pass
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UpdatePassTest.cpp
  LIBS updater_test_support JsonCpp::JsonCpp
  FIXTURES sample_layout)
add_dependencies(updater_pass_tests ferrowin sample_client sample_kit mkpackages testbed-server)
