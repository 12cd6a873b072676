# Tests of the delta driver, of staging and of install, roll-back and client lock.
suite_add_gtest(vcdiff_tests PREFIX updater_vcdiff
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/VcdiffStreamTest.cpp
  LIBS updater_test_support)
add_dependencies(vcdiff_tests mkpackages)

suite_add_gtest(staging_tests PREFIX updater_staging
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StagingTest.cpp ${CMAKE_CURRENT_LIST_DIR}/StagingProgressTest.cpp
  LIBS updater_test_support)
add_dependencies(staging_tests mkpackages)

# The crash-consistency harness: a child that installs (killed at every file-changing call
# in turn by a preloaded library) and settles at its next start.
# The child is linked without debug information: it is copied into the installation, and
# installed and rolled back, hundreds of times a run.
add_executable(staging_install_child ${CMAKE_CURRENT_LIST_DIR}/InstallCrashChild.cpp)
target_link_libraries(staging_install_child PRIVATE updater_core)
target_link_options(staging_install_child PRIVATE -Wl,--strip-debug)
set_target_properties(staging_install_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SUITE_TEST_BIN_DIR})
add_library(staging_kill_shim SHARED ${CMAKE_CURRENT_LIST_DIR}/KillShim.c)
target_link_libraries(staging_kill_shim PRIVATE ${CMAKE_DL_LIBS})
set_target_properties(staging_kill_shim PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${SUITE_TEST_BIN_DIR})

suite_add_gtest(install_tests PREFIX updater_install
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/InstallTest.cpp ${CMAKE_CURRENT_LIST_DIR}/CrashConsistencyTest.cpp
  LIBS updater_test_support)
add_dependencies(install_tests staging_install_child staging_kill_shim)
target_compile_definitions(install_tests PRIVATE
  INSTALL_CHILD="$<TARGET_FILE:staging_install_child>"
  KILL_SHIM="$<TARGET_FILE:staging_kill_shim>")
