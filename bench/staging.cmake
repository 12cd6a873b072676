# COpFile staging against `unzip -q` unpacking the same 100 MB package of 200 files:
# build/bench/bench_staging [size in MB] [files] [folder]
add_executable(bench_staging ${CMAKE_CURRENT_LIST_DIR}/staging_bench.cpp)
target_link_libraries(bench_staging PRIVATE updater_core package_zip_writer)
set_target_properties(bench_staging PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
