# The quotes shell's end on a loaded machine: starts of the real orbapp in a copy of the sample
# installation, its home page opened and the frame closed, beside busy loops; the time from the
# close and from the shell's last log line to the end of its process:
# build/bench/shell_exit [runs] [busy loops] [--no-home]
add_executable(shell_exit_bench ${CMAKE_CURRENT_LIST_DIR}/shell_exit_bench.cpp)
set_target_properties(shell_exit_bench PROPERTIES
  OUTPUT_NAME shell_exit
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_compile_definitions(shell_exit_bench PRIVATE SUITE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  SUITE_TEST_BIN_DIR="${SUITE_TEST_BIN_DIR}")
target_link_libraries(shell_exit_bench PRIVATE testbed_process suite_include platform_win32_ui platform_win32
  JsonCpp::JsonCpp)
add_dependencies(shell_exit_bench orbapp dealhost ferrowin sample_client sample_kit mkpackages testbed-server QLinkCore
  QShellKit QDlgForge DataHub ElementKit KWBrowserCore libcef shell_probe qshellkit_skin_files qdlgforge_config_files)
