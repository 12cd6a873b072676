# The stock search box's cost per keystroke over 5,000 securities (the hot-key manager's search
# and the popup), against QSortFilterProxyModel::setFilterFixedString on the same rows:
# build/bench/pk_search_keystroke [rounds]
find_package(Qt5 5.15 REQUIRED COMPONENTS Widgets)
add_executable(pk_search_keystroke_bench ${CMAKE_CURRENT_LIST_DIR}/pk_search_keystroke_bench.cpp)
set_target_properties(pk_search_keystroke_bench PROPERTIES
  OUTPUT_NAME pk_search_keystroke
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
  BUILD_RPATH ${SUITE_BIN_DIR})  # absolute: the copy in its temporary installation finds its libraries
target_link_libraries(pk_search_keystroke_bench PRIVATE QDlgForge DataHub EnvKit Qt5::Widgets)
