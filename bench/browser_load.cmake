# Page loads through the core's browser window (LoadURL to WM_BROWSER_LOAD_END) against a bare
# QWebEngineView (load to loadFinished): build/bench/browser_load_bench [loads]
bench_add_browser_bench(browser_load_bench)
