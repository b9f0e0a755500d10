# Every library the project links, found once for all folders.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(PostgreSQL REQUIRED)
find_package(Boost REQUIRED)
find_package(LibXml2 REQUIRED)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
# The program update's archives (RAR, ZIP, 7z, tar and their compressions).
find_package(LibArchive REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(fmt REQUIRED)
find_package(ZXing REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Test)
pkg_check_modules(XMLSEC REQUIRED IMPORTED_TARGET xmlsec1-openssl)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
# XLSX reading (the SMS recipients); writing stays with xlsxwriter, as no
# packaged library does both.
pkg_check_modules(ORCUS REQUIRED IMPORTED_TARGET liborcus-0.17)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)

# The loopback stand-ins of outside servers, used by the tests and benchmarks.
if(TRUMO_BUILD_TESTS OR TRUMO_BUILD_BENCH)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(TRUMO_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(TRUMO_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# SOCI ships no CMake package on Debian.
find_library(SOCI_CORE_LIB soci_core REQUIRED)
find_library(SOCI_SQLITE3_LIB soci_sqlite3 REQUIRED)
find_library(SOCI_POSTGRESQL_LIB soci_postgresql REQUIRED)
add_library(trumo_soci INTERFACE)
target_link_libraries(trumo_soci INTERFACE
  ${SOCI_SQLITE3_LIB} ${SOCI_POSTGRESQL_LIB} ${SOCI_CORE_LIB}
  SQLite::SQLite3 PostgreSQL::PostgreSQL Boost::headers ${CMAKE_DL_LIBS})
target_include_directories(trumo_soci INTERFACE ${PostgreSQL_INCLUDE_DIRS})
add_library(trumo::soci ALIAS trumo_soci)

set(CMAKE_AUTOMOC OFF)
