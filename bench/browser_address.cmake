# Address changes in place (pushState with new long paths, as fast as a page can) in the core's
# browser window against a bare QWebEngineView: calls, longest UI stall, UI-thread CPU ratio.
#   build/bench/browser_address_bench [seconds] [path KB]   (defaults 5 and 200; --help)
find_package(Qt5 5.15 REQUIRED COMPONENTS WebEngineWidgets)
add_executable(browser_address_bench ${CMAKE_CURRENT_LIST_DIR}/browser_address_bench.cpp)
target_link_libraries(browser_address_bench PRIVATE KWBrowserCore testbed_process testsupport_qt Qt5::WebEngineWidgets)
target_include_directories(browser_address_bench PRIVATE ${CMAKE_SOURCE_DIR}/browser/core/tests)
target_compile_definitions(browser_address_bench PRIVATE
  SUITE_BIN_DIR="${SUITE_BIN_DIR}" SUITE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# Its copy runs in a program folder of its own and finds its core there first.
set_target_properties(browser_address_bench PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
  BUILD_RPATH "$ORIGIN/NewCefEngine;${SUITE_BIN_DIR};${SUITE_BIN_DIR}/NewCefEngine")
