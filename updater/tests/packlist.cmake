# The upgrade permission request, the package lists and update choice, and the list and
# package downloads, each against the testbed server.
suite_add_gtest(updater_permission_tests PREFIX updater_permission
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PermissionTest.cpp
  LIBS updater_test_support)
suite_add_gtest(updater_packlist_tests PREFIX updater_packlist
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PackListTest.cpp
  LIBS updater_test_support)
suite_add_gtest(updater_download_tests PREFIX updater_download
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DownloadTest.cpp
  LIBS updater_test_support)
target_compile_definitions(updater_download_tests PRIVATE MKPACKAGES_PATH="$<TARGET_FILE:mkpackages>")
add_dependencies(updater_download_tests mkpackages)
