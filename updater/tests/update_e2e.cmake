# End to end: the real ferrowin.exe updates copies of the sample installation from the
# testbed server (real HTTP, real packages built by mkpackages, real client processes).
add_library(update_e2e_rename_kill SHARED ${CMAKE_CURRENT_LIST_DIR}/RenameKillShim.c)
target_link_libraries(update_e2e_rename_kill PRIVATE ${CMAKE_DL_LIBS})
set_target_properties(update_e2e_rename_kill PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${SUITE_TEST_BIN_DIR})

suite_add_gtest(update_e2e_tests PREFIX updater_update_e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UpdateE2eTest.cpp
  LIBS updater_test_support JsonCpp::JsonCpp
  FIXTURES sample_layout)
add_dependencies(update_e2e_tests ferrowin sample_client sample_kit mkpackages testbed-server
  update_e2e_rename_kill)
target_compile_definitions(update_e2e_tests PRIVATE RENAME_KILL_SHIM="$<TARGET_FILE:update_e2e_rename_kill>")
