# Painting the comparison table: five stocks and every comparison item rendered into an image,
# against a plain QTableView of the same size on the same model with Qt's own delegate:
# build/bench/pk_table_repaint [frames]
find_package(Qt5 5.15 REQUIRED COMPONENTS Widgets)
add_executable(pk_table_repaint_bench ${CMAKE_CURRENT_LIST_DIR}/pk_table_repaint_bench.cpp)
set_target_properties(pk_table_repaint_bench PROPERTIES
  OUTPUT_NAME pk_table_repaint
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
  BUILD_RPATH ${SUITE_BIN_DIR})  # absolute: the copy in its temporary installation finds the libraries
target_compile_definitions(pk_table_repaint_bench PRIVATE SUITE_BIN_DIR="${SUITE_BIN_DIR}")
target_link_libraries(pk_table_repaint_bench PRIVATE QDlgForge QShellKit EnvKit Qt5::Widgets testsupport)
add_dependencies(pk_table_repaint_bench qshellkit_skin_files qdlgforge_config_files)
