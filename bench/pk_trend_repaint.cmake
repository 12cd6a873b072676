# The finance trend chart repainting itself (5 stocks x 40 dates served by testbed-server
# through DataHub) against bare QPainter polylines of the same points:
# build/bench/pk_trend_repaint_bench [paints]
find_package(Qt5 5.15 REQUIRED COMPONENTS Widgets)
add_executable(pk_trend_repaint_bench ${CMAKE_CURRENT_LIST_DIR}/pk_trend_repaint_bench.cpp)
set_target_properties(pk_trend_repaint_bench PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
  BUILD_RPATH ${SUITE_BIN_DIR})
target_compile_definitions(pk_trend_repaint_bench PRIVATE SUITE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(pk_trend_repaint_bench PRIVATE QDlgForge QShellKit DataHub testbed_process testsupport_qt Qt5::Widgets)
add_dependencies(pk_trend_repaint_bench QLinkCore)
