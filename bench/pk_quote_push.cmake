# Quote pushes handled by the open stock PK dialog with five stocks (ticks injected into DataHub,
# pushed through QLinkCore's sendData, recomputed, best values, model, chart) against the same
# tick's visible work done plainly (DataHub's share, a QStandardItemModel behind a QTableView,
# the chart): build/bench/pk_quote_push [rounds]
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Widgets)

# The measuring program runs from a laid-out installation: its libraries are the ones beside it.
add_executable(pk_quote_push_host ${CMAKE_CURRENT_LIST_DIR}/pk_quote_push_host.cpp)
set_target_properties(pk_quote_push_host PROPERTIES
  OUTPUT_NAME pk-quote-push-host
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
  BUILD_RPATH "$ORIGIN")
target_link_libraries(pk_quote_push_host PRIVATE pkhost_session)

add_executable(pk_quote_push_bench ${CMAKE_CURRENT_LIST_DIR}/pk_quote_push_bench.cpp)
set_target_properties(pk_quote_push_bench PROPERTIES
  OUTPUT_NAME pk_quote_push
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_compile_definitions(pk_quote_push_bench PRIVATE SUITE_BIN_DIR="${SUITE_BIN_DIR}"
  SUITE_SOURCE_DIR="${CMAKE_SOURCE_DIR}" PK_QUOTE_PUSH_HOST="$<TARGET_FILE:pk_quote_push_host>")
target_link_libraries(pk_quote_push_bench PRIVATE testbed_process Qt5::Core)
add_dependencies(pk_quote_push_bench pk_quote_push_host QLinkCore testbed-server qshellkit_skin_files
  qdlgforge_config_files)
