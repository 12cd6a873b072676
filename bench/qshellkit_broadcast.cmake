# Broadcasts per second through the bus to 1, 10 and 100 receivers, against a direct Qt
# signal-slot connection to the same receivers: build/bench/qshellkit_broadcast_bench [messages]
find_package(Qt5 5.15 REQUIRED COMPONENTS Core)
add_executable(qshellkit_broadcast_bench ${CMAKE_CURRENT_LIST_DIR}/qshellkit_broadcast.cpp)
set_target_properties(qshellkit_broadcast_bench PROPERTIES
  AUTOMOC ON
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
  BUILD_RPATH ${SUITE_BIN_DIR})
target_link_libraries(qshellkit_broadcast_bench PRIVATE QShellKit Qt5::Core)
