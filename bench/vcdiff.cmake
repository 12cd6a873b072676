# RunVcdiffStream against `xdelta3 -d` decoding the same delta of a 100 MB file:
# build/bench/bench_vcdiff [size in MB] [folder]
add_executable(bench_vcdiff ${CMAKE_CURRENT_LIST_DIR}/vcdiff_bench.cpp)
target_link_libraries(bench_vcdiff PRIVATE updater_core)
set_target_properties(bench_vcdiff PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
