# Helpers shared by every folder.
#
#   trumo_library(<name> SOURCES ... [LIBS ...] [PRIVATE_LIBS ...] [QT])
#     One static library per folder. QT turns on moc for the target.
#   trumo_tests(<name> SOURCES ... [LIBS ...] [LABELS ...] [QT])
#     One GoogleTest executable <name>_tests, its cases registered with CTest
#     when the tests run (not at build time) under the label <name>. LABELS db
#     marks tests on a database (label <name>_db): they run again on
#     PostgreSQL when TRUMO_TEST_PG is set.
#   trumo_bench(<name> SOURCES ... [LIBS ...])
#     One Google Benchmark executable bench_<name>.

set(TRUMO_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)

function(_trumo_common target)
  target_compile_options(${target} PRIVATE ${TRUMO_WARNINGS})
endfunction()

# The test helpers (stand-in servers, fixtures, sample data) and the test
# programs' own code are optimised for debugging: -Og costs about half the
# compile time of -O2, and the libraries they test keep -O2.
set(TRUMO_TEST_HELPER_LIBRARIES "^test_|^net_test_|^net_loopback$|_casos$")
function(_trumo_test_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-Og>)
endfunction()

# A test program's sources compile in larger batches than the libraries':
# most of a test file's compile time goes to the GoogleTest, Qt and fixture
# headers, which a batch reads once.
set(TRUMO_TEST_UNITY_BATCH_SIZE 16 CACHE STRING "Sources of a test program per batch")

# The checkout's own folder, for the few sources that look up files in it.
# Kept off every other source: an absolute path on the command line makes each
# checkout's objects differ, and ccache could not share them between clones.
function(trumo_source_dir_definition)
  set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES COMPILE_DEFINITIONS TRUMO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

function(trumo_library name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  set_property(GLOBAL APPEND PROPERTY TRUMO_LIBRARIES ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  _trumo_common(${name})
  if(name MATCHES "${TRUMO_TEST_HELPER_LIBRARIES}")
    _trumo_test_code(${name})
  endif()
endfunction()

function(trumo_tests name)
  if(NOT TRUMO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS;LABELS" ${ARGN})
  set(exe ${name}_tests)
  add_executable(${exe} ${ARG_SOURCES})
  target_link_libraries(${exe} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  if(ARG_QT)
    set_target_properties(${exe} PROPERTIES AUTOMOC ON)
  endif()
  _trumo_common(${exe})
  _trumo_test_code(${exe})
  set_target_properties(${exe} PROPERTIES UNITY_BUILD_BATCH_SIZE ${TRUMO_TEST_UNITY_BATCH_SIZE})
  # One label per test: gtest_discover_tests cannot carry list-valued
  # properties. ctest -L takes a regular expression, so "ctest -L db" selects
  # every "<name>_db" label and "ctest -L core" every "core*" one.
  set(label ${name})
  if("db" IN_LIST ARG_LABELS AND NOT name MATCHES "db$")
    set(label ${name}_db)
  endif()
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${label} ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endfunction()

function(trumo_bench name)
  if(NOT TRUMO_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_LIBS} benchmark::benchmark_main)
  _trumo_common(bench_${name})
endfunction()

# Libraries that may link Qt Widgets: the screens (<folder>_screens, and
# contribuicoes_telas), platform/ui and the test helpers. Every other library
# is a module and must not reach Qt Widgets through any of its links.
set(TRUMO_WIDGET_LIBRARIES "_screens$|_telas$|^ui$|^test_|^net_test_|^net_loopback$|_casos$")

#   trumo_write_module_links(<file>)
#     Writes one line per module library that reaches Qt6::Widgets (or a Qt
#     library built on it), with the chain of links that does; the test
#     folder_order fails on any line.
function(trumo_write_module_links file)
  get_property(libraries GLOBAL PROPERTY TRUMO_LIBRARIES)
  set(lines "")
  foreach(module IN LISTS libraries)
    if(module MATCHES "${TRUMO_WIDGET_LIBRARIES}")
      continue()
    endif()
    # Breadth-first over the link graph, remembering how each item was reached.
    set(queue ${module})
    set(seen ${module})
    set(via_${module} ${module})
    set(found "")
    while(queue AND NOT found)
      list(POP_FRONT queue current)
      get_target_property(imported ${current} IMPORTED)
      if(imported)
        get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
      else()
        get_target_property(links ${current} LINK_LIBRARIES)
      endif()
      if(NOT links)
        continue()
      endif()
      # Generator expressions ($<LINK_ONLY:...>, conditions) are read for the
      # targets they name.
      string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)?" names "${links}")
      foreach(next IN LISTS names)
        if(NOT TARGET ${next} OR next IN_LIST seen)
          continue()
        endif()
        list(APPEND seen ${next})
        set(via_${next} "${via_${current}} -> ${next}")
        if(next STREQUAL "Qt6::Widgets")
          set(found ${next})
          break()
        endif()
        list(APPEND queue ${next})
      endforeach()
    endwhile()
    if(found)
      string(APPEND lines "${via_${found}}\n")
    endif()
  endforeach()
  file(WRITE ${file} "${lines}")
endfunction()
