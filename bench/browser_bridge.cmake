# Page-to-host round trips through the core's script bridge against a bare QWebChannel object
# answering alike: build/bench/browser_bridge_bench [round trips]
find_package(Qt5 5.15 REQUIRED COMPONENTS WebChannel)
bench_add_browser_bench(browser_bridge_bench Qt5::WebChannel)
set_target_properties(browser_bridge_bench PROPERTIES AUTOMOC ON)
