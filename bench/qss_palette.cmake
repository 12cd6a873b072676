# Skinning cost: palette instance 0 and every Qss file of the installed skin through the
# preprocessor onto a widget tree, against reading the same finished texts from files:
# build/bench/qss_palette_bench [rounds]
find_package(Qt5 5.15 REQUIRED COMPONENTS Widgets)
add_executable(qss_palette_bench ${CMAKE_CURRENT_LIST_DIR}/qss_palette_bench.cpp)
set_target_properties(qss_palette_bench PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
  BUILD_RPATH ${SUITE_BIN_DIR})  # absolute: the copy in its temporary installation finds QShellKit.dll
target_compile_definitions(qss_palette_bench PRIVATE SUITE_BIN_DIR="${SUITE_BIN_DIR}")
target_link_libraries(qss_palette_bench PRIVATE QShellKit Qt5::Widgets)
add_dependencies(qss_palette_bench qshellkit_skin_files)
