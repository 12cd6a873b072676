# Opening the stock PK dialog through the loaded bridge (setQDialogParam and showQDialog for a new
# window handle, QDlgForge's own factory) against constructing the same dialog directly over a
# plain parent and showing it: build/bench/qlinkcore_dialog_bench [rounds]
find_package(Qt5 5.15 REQUIRED COMPONENTS Widgets)
add_executable(qlinkcore_dialog_bench ${CMAKE_CURRENT_LIST_DIR}/qlinkcore_dialog_bench.cpp)
set_target_properties(qlinkcore_dialog_bench PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
  BUILD_RPATH ${SUITE_BIN_DIR})  # absolute: the program copy in its temporary installation finds the libraries
target_compile_definitions(qlinkcore_dialog_bench PRIVATE SUITE_BIN_DIR="${SUITE_BIN_DIR}"
  SUITE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_include_directories(qlinkcore_dialog_bench PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(qlinkcore_dialog_bench PRIVATE QDlgForge QShellKit DataHub EnvKit platform_mfc
  platform_win32_ui platform_win32 Qt5::Widgets suite_include testsupport_ui)
add_dependencies(qlinkcore_dialog_bench QLinkCore qshellkit_skin_files qdlgforge_config_files)
