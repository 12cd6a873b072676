# Page-to-host round trips through the core's script bridge against a bare QWebChannel object
# answering alike: build/bench/browser_bridge_bench [round trips]
find_package(Qt5 5.15 REQUIRED COMPONENTS WebEngineWidgets WebChannel)
add_executable(browser_bridge_bench ${CMAKE_CURRENT_LIST_DIR}/browser_bridge_bench.cpp)
target_link_libraries(browser_bridge_bench PRIVATE KWBrowserCore testbed_process testsupport_qt Qt5::WebEngineWidgets Qt5::WebChannel)
target_include_directories(browser_bridge_bench PRIVATE ${CMAKE_SOURCE_DIR}/browser/core/tests)
target_compile_definitions(browser_bridge_bench PRIVATE
  SUITE_BIN_DIR="${SUITE_BIN_DIR}" SUITE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# Its copy runs in a program folder of its own and finds its core there first.
set_target_properties(browser_bridge_bench PROPERTIES
  AUTOMOC ON
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
  BUILD_RPATH "$ORIGIN/NewCefEngine;${SUITE_BIN_DIR};${SUITE_BIN_DIR}/NewCefEngine")
