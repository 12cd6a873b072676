# The quotes shell's start (process start to its main frame shown) and memory against a bare Qt
# program that starts Qt WebEngine's profile with a disk cache and shows a QMainWindow (and
# the bare window alone), in a laid-out sample installation at version 3 whose updater stops
# at once: build/bench/shell_start_bench [runs]
find_package(Qt5 5.15 REQUIRED COMPONENTS Widgets WebEngineWidgets)
add_executable(shell_start_bare ${CMAKE_CURRENT_LIST_DIR}/shell_start_bare.cpp)
target_link_libraries(shell_start_bare PRIVATE Qt5::Widgets Qt5::WebEngineWidgets)
add_executable(shell_start_bench ${CMAKE_CURRENT_LIST_DIR}/shell_start_bench.cpp)
target_link_libraries(shell_start_bench PRIVATE testsupport)
target_compile_definitions(shell_start_bench PRIVATE
  SUITE_BIN_DIR="${SUITE_BIN_DIR}" SUITE_SOURCE_DIR="${CMAKE_SOURCE_DIR}" SUITE_BUILD_DIR="${CMAKE_BINARY_DIR}")
set_target_properties(shell_start_bare shell_start_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_dependencies(shell_start_bench shell_start_bare orbapp dealhost winpost ferrowin sample_client sample_kit mkpackages
  QLinkCore QShellKit DataHub ElementKit KWBrowserCore libcef)
