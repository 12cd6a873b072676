# CNet::Download against curl -o, both from the testbed server over loopback:
# build/bench/bench_net [size in MB] [folder]
add_executable(bench_net ${CMAKE_CURRENT_LIST_DIR}/net_bench.cpp)
target_link_libraries(bench_net PRIVATE updater_core testbed_process)
set_target_properties(bench_net PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
