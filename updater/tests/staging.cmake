# Tests of the delta driver, of staging and of install, roll-back and client lock.
add_library(staging_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/TempDir.cpp)
target_include_directories(staging_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})

suite_add_gtest(vcdiff_tests PREFIX vcdiff
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/VcdiffStreamTest.cpp
  LIBS updater_core staging_test_support)
