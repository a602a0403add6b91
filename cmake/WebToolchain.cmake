# The browser build: emscripten's own toolchain file, with libpng, zlib and
# pugixml found only in the web sysroot (`make web` builds it from Debian's
# sources with tools/web/sysroot) and never on the build machine.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

if(NOT LUNETTA_WEB_SYSROOT)
  set(LUNETTA_WEB_SYSROOT ${CMAKE_CURRENT_LIST_DIR}/../build/web-sysroot)
endif()
get_filename_component(LUNETTA_WEB_SYSROOT ${LUNETTA_WEB_SYSROOT} ABSOLUTE)
list(PREPEND CMAKE_FIND_ROOT_PATH ${LUNETTA_WEB_SYSROOT})
list(PREPEND CMAKE_PREFIX_PATH ${LUNETTA_WEB_SYSROOT})

# emcc drops exceptions unless asked, and the engine catches bad_alloc where a
# huge picture or file would not fit: keep throw and catch working.
set(CMAKE_C_FLAGS_INIT "-fexceptions")
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
