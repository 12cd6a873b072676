# xdelta3's library (VCDIFF encoder and decoder with LZMA secondary compression), compiled
# as C from Debian's source package that scripts/fetch-xdelta3 unpacks into third_party/.
# The SIZEOF_* and large-file defines decide the type of xoff_t, so every file that
# includes xdelta3.h must see them: they are PUBLIC definitions of the target.
include_guard(GLOBAL)

set(XDELTA3_SOURCE_DIR ${CMAKE_SOURCE_DIR}/third_party/xdelta3)
if(NOT EXISTS ${XDELTA3_SOURCE_DIR}/xdelta3.c)
  message(FATAL_ERROR "xdelta3 source missing in ${XDELTA3_SOURCE_DIR}: run scripts/fetch-xdelta3")
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBLZMA REQUIRED IMPORTED_TARGET liblzma)

add_library(xdelta3 STATIC ${XDELTA3_SOURCE_DIR}/xdelta3.c)
set_source_files_properties(${XDELTA3_SOURCE_DIR}/xdelta3.c PROPERTIES LANGUAGE C)
# Outside code: its own warnings are not ours to fix.
target_compile_options(xdelta3 PRIVATE -w)
target_include_directories(xdelta3 SYSTEM PUBLIC ${XDELTA3_SOURCE_DIR})
target_compile_definitions(xdelta3 PUBLIC
  XD3_MAIN=0 XD3_DEBUG=0 XD3_POSIX=1 XD3_USE_LARGEFILE64=1
  SECONDARY_DJW=1 SECONDARY_FGK=1 SECONDARY_LZMA=1
  SIZEOF_SIZE_T=8 SIZEOF_UNSIGNED_LONG=8 SIZEOF_UNSIGNED_LONG_LONG=8)
target_link_libraries(xdelta3 PUBLIC PkgConfig::LIBLZMA)
