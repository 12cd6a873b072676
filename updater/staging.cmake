# Staging, delta patching, install and client lock: xdelta3 (built from Debian's source),
# minizip, and zlib's CRC-32 for checking extracted entries.
include(${CMAKE_SOURCE_DIR}/cmake/Xdelta3.cmake)
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
target_link_libraries(updater_core PUBLIC xdelta3 PkgConfig::MINIZIP ZLIB::ZLIB)
# Progress reaches the update window as posted window messages.
target_link_libraries(updater_core PUBLIC platform_win32_ui_static)
