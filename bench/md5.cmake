# GetFileMd5 against md5sum on the same 200 MB file: build/bench/bench_md5 [size in MB] [folder]
add_executable(bench_md5 ${CMAKE_CURRENT_LIST_DIR}/md5_bench.cpp)
target_link_libraries(bench_md5 PRIVATE updater_core testsupport)
set_target_properties(bench_md5 PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
