# The remote switch files and the refresh of the remote control file.
suite_add_gtest(updater_remote_tests PREFIX updater_remote
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/RemoteSwitchTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RemoteControlTest.cpp
  LIBS updater_test_support)
