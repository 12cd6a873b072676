# Opening a dialog through the loaded bridge (showQDialog for a new window handle) against
# constructing and showing the same dialog class over a plain parent.
find_package(Qt5 5.15 REQUIRED COMPONENTS Widgets)
add_executable(qlinkcore_dialog_bench ${CMAKE_CURRENT_LIST_DIR}/qlinkcore_dialog_bench.cpp
  ${CMAKE_SOURCE_DIR}/qlinkcore/tests/TestDlgForge.cpp ${CMAKE_SOURCE_DIR}/qlinkcore/tests/TestDlgForge.h)
set_target_properties(qlinkcore_dialog_bench PROPERTIES
  AUTOMOC ON
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
  BUILD_RPATH ${SUITE_BIN_DIR})
target_compile_definitions(qlinkcore_dialog_bench PRIVATE SUITE_BIN_DIR="${SUITE_BIN_DIR}")
target_include_directories(qlinkcore_dialog_bench PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/qlinkcore/tests)
target_link_libraries(qlinkcore_dialog_bench PRIVATE QShellKit EnvKit platform_mfc platform_win32_ui platform_win32
  Qt5::Widgets suite_include)
add_dependencies(qlinkcore_dialog_bench QLinkCore)
