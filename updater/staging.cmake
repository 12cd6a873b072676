# Staging, delta patching, install and client lock: xdelta3 (built from Debian's source)
# and minizip.
include(${CMAKE_SOURCE_DIR}/cmake/Xdelta3.cmake)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
target_link_libraries(updater_core PUBLIC xdelta3 PkgConfig::MINIZIP)
# Progress reaches the update window as posted window messages.
target_link_libraries(updater_core PUBLIC platform_win32_ui_static)
