# Report answers of the stock comparison through the PK data manager (envelope, merge, stamps,
# best values) against a bare parse of the same bytes with jsoncpp and with RapidJSON:
# build/bench/pk_answers_bench [rounds]
find_package(Qt5 5.15 REQUIRED COMPONENTS Core)
find_package(jsoncpp CONFIG REQUIRED)
add_executable(pk_answers_bench ${CMAKE_CURRENT_LIST_DIR}/pk_answers_bench.cpp)
set_target_properties(pk_answers_bench PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
  BUILD_RPATH ${SUITE_BIN_DIR})
target_link_libraries(pk_answers_bench PRIVATE QDlgForge DataHub Qt5::Core JsonCpp::JsonCpp testsupport)
