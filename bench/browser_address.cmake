# Address changes in place (pushState with new long paths, as fast as a page can) in the core's
# browser window against a bare QWebEngineView, the test kit's flood in both: calls, longest UI
# stand-still, UI-thread CPU ratio.
#   build/bench/browser_address_bench [seconds] [path KB]   (defaults 5 and 200; --help)
bench_add_browser_bench(browser_address_bench)
