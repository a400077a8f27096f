# Every dependency comes from Debian's packages (see scripts/install-deps).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(zstd CONFIG REQUIRED)
find_package(Snappy CONFIG REQUIRED)
find_package(absl CONFIG REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets DBus)
find_package(CURL REQUIRED)
# Certificates (X.509, PKCS #7) for the shell's certificate calls.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
# The X server's compositor and lock keys (libxcb, which Qt's X11 platform
# stands on); optional: without it the window layer assumes a compositor and
# counts the lock keys' presses itself.
find_package(X11 QUIET)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale)
# The trace container's Adler-32 (vectorised).
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
find_path(RAPIDXML_INCLUDE_DIR rapidxml/rapidxml.hpp REQUIRED)
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
if(ORV_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ORV_BENCH)
  find_package(benchmark REQUIRED)
endif()

if(TARGET zstd::libzstd_shared)
  add_library(orv::zstd ALIAS zstd::libzstd_shared)
else()
  add_library(orv::zstd ALIAS zstd::libzstd_static)
endif()

# RapidXml is header-only. Its pool size changes the layout of its document
# class, so every user must see the same value: link orv::rapidxml rather than
# including the header bare. A small static pool keeps the many short records
# (one per signal) small; big documents grow in the dynamic blocks.
add_library(orv::rapidxml INTERFACE IMPORTED)
set_target_properties(orv::rapidxml PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${RAPIDXML_INCLUDE_DIR}
  INTERFACE_COMPILE_DEFINITIONS "RAPIDXML_STATIC_POOL_SIZE=4096")
