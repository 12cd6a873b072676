# Page loads through the core's browser window (LoadURL to WM_BROWSER_LOAD_END) against a bare
# QWebEngineView (load to loadFinished): build/bench/browser_load_bench [loads]
find_package(Qt5 5.15 REQUIRED COMPONENTS WebEngineWidgets)
add_executable(browser_load_bench ${CMAKE_CURRENT_LIST_DIR}/browser_load_bench.cpp)
target_link_libraries(browser_load_bench PRIVATE KWBrowserCore testbed_process testsupport_qt Qt5::WebEngineWidgets)
target_include_directories(browser_load_bench PRIVATE ${CMAKE_SOURCE_DIR}/browser/core/tests)
target_compile_definitions(browser_load_bench PRIVATE
  SUITE_BIN_DIR="${SUITE_BIN_DIR}" SUITE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# Its copy runs in a program folder of its own and finds its core there first.
set_target_properties(browser_load_bench PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
  BUILD_RPATH "$ORIGIN/NewCefEngine;${SUITE_BIN_DIR};${SUITE_BIN_DIR}/NewCefEngine")
