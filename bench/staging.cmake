# COpFile staging against `unzip -q` unpacking the same 100 MB package of 200 files:
# bench/bench_staging [size in MB] [files] [folder]
add_executable(bench_staging ${CMAKE_CURRENT_LIST_DIR}/staging_bench.cpp
  ${CMAKE_SOURCE_DIR}/testbed/mkpackages/CZipWriter.cpp)
target_include_directories(bench_staging PRIVATE ${CMAKE_SOURCE_DIR}/testbed/mkpackages)
target_link_libraries(bench_staging PRIVATE updater_core)
set_target_properties(bench_staging PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
