# Checks the folder order of the top-level CMakeLists.txt (TRUMO_FOLDERS)
# against the sources' #include "folder/file.h" lines. Run by ctest
# (folder_order), or by hand from the checkout: cmake -P scripts/check-folder-order.cmake
#
# A source belongs to the longest listed folder its path starts with, and
#  - includes only its own folder and the folders listed before it;
#  - a test (a file under a tests/ folder) may also include the shared test
#    helpers (tests and tests/*) listed directly after its folder, before the
#    next folder that is not a helper;
#  - only tests and benchmarks include test helpers or another folder's tests/;
#  - the fiscal-document folders (nfe/*, danfe, taxfiles/common, efd,
#    contribuicoes, sef) are listed before every business folder and include
#    no Qt header outside their tests;
#  - in the business folders whose modules and screens are apart (below),
#    a module (a source outside screens/ and tests/) includes no Qt Widgets
#    header (when QT_INCLUDE_DIRS names Qt's folders), nothing of platform/ui
#    and no screen;
#  - outside the tests, only platform/ui/DialogoArquivo.cpp includes
#    <QFileDialog>: the program's file dialogs are all made there;
#  - no module library links Qt Widgets, directly or through its links (when
#    MODULE_LINKS names the file the configuration writes, one line per
#    module that does: see trumo_write_module_links in cmake/Trumo.cmake).
# Every C++ source of the checkout must belong to a listed folder.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  get_filename_component(SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
endif()

file(READ ${SOURCE_DIR}/CMakeLists.txt top)
if(NOT top MATCHES "set\\(TRUMO_FOLDERS([^)]*)\\)")
  message(FATAL_ERROR "no TRUMO_FOLDERS list in ${SOURCE_DIR}/CMakeLists.txt")
endif()
string(REGEX REPLACE "#[^\n]*" "" folders "${CMAKE_MATCH_1}")
string(REGEX REPLACE "[ \t\r\n]+" ";" folders "${folders}")
list(FILTER folders EXCLUDE REGEX "^$")

set(fiscal_regex "^(nfe/.*|danfe|taxfiles/(common|efd|contribuicoes|sef))$")
set(first_business core)
set(apart_regex "^(core|registrations|sales|cashier|fuel|finance|invoicing|reports|purchasing|taxfiles/geracao)$")
# QT_INCLUDE_DIRS: Qt's include folders, "|" between them; the widget headers
# are the names in its QtWidgets folder.
string(REPLACE "|" ";" include_dirs "${QT_INCLUDE_DIRS}")
foreach(dir IN LISTS include_dirs)
  if(dir MATCHES "/QtWidgets$")
    file(GLOB widget_headers RELATIVE ${dir} ${dir}/Q*)
    foreach(header IN LISTS widget_headers)
      set(widget_${header} TRUE)
    endforeach()
  endif()
endforeach()

set(errors "")
macro(fail text)
  string(APPEND errors "  ${text}\n")
endmacro()

# Position of every folder, and which are test helpers.
set(index 0)
set(tops "")
foreach(folder IN LISTS folders)
  set(pos_${folder} ${index})
  if(folder MATCHES "^tests(/|$)")
    set(helper_${index} TRUE)
  endif()
  string(REGEX REPLACE "/.*" "" top_dir ${folder})
  list(APPEND tops ${top_dir})
  math(EXPR index "${index} + 1")
endforeach()
list(REMOVE_DUPLICATES tops)
set(count ${index})
if(NOT DEFINED pos_${first_business})
  message(FATAL_ERROR "${first_business} is not in TRUMO_FOLDERS")
endif()
foreach(folder IN LISTS folders)
  if(folder MATCHES "${fiscal_regex}" AND pos_${folder} GREATER pos_${first_business})
    fail("${folder} is a fiscal-document folder: it must come before ${first_business}")
  endif()
endforeach()

# The listed folder a path (relative to the checkout) belongs to, or "".
function(owner_of path out)
  get_filename_component(dir ${path} DIRECTORY)
  if(DEFINED owner_cache_${dir})
    set(${out} "${owner_cache_${dir}}" PARENT_SCOPE)
    return()
  endif()
  set(probe ${dir})
  set(found "")
  while(NOT probe STREQUAL "")
    if(DEFINED pos_${probe})
      set(found ${probe})
      break()
    endif()
    get_filename_component(probe ${probe} DIRECTORY)
  endwhile()
  set(owner_cache_${dir} "${found}" PARENT_SCOPE)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Every top-level folder with sources, except build folders.
file(GLOB entries RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
set(sources "")
foreach(entry IN LISTS entries)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${entry} OR entry MATCHES "^\\." OR EXISTS ${SOURCE_DIR}/${entry}/CMakeCache.txt)
    continue()
  endif()
  file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/${entry}/*.h ${SOURCE_DIR}/${entry}/*.hpp ${SOURCE_DIR}/${entry}/*.cpp ${SOURCE_DIR}/${entry}/*.cpp.in)
  list(APPEND sources ${found})
  if(found)
    list(APPEND tops ${entry})
  endif()
endforeach()
list(REMOVE_DUPLICATES tops)
list(JOIN tops "|" tops_regex)

foreach(source IN LISTS sources)
  owner_of(${source} from)
  if(from STREQUAL "")
    fail("${source}: its folder is not in TRUMO_FOLDERS")
    continue()
  endif()
  set(from_pos ${pos_${from}})
  set(is_test FALSE)
  if(source MATCHES "(^|/)tests/" OR from STREQUAL "bench")
    set(is_test TRUE)
  endif()
  set(fiscal FALSE)
  if(from MATCHES "${fiscal_regex}" AND NOT is_test)
    set(fiscal TRUE)
  endif()
  set(module FALSE)
  if(from MATCHES "${apart_regex}" AND NOT is_test AND NOT source MATCHES "(^|/)screens/")
    set(module TRUE)
  endif()
  # The helpers a test of this folder may use although listed after it.
  set(helpers_end ${from_pos})
  math(EXPR next "${from_pos} + 1")
  while(next LESS count AND helper_${next})
    set(helpers_end ${next})
    math(EXPR next "${next} + 1")
  endwhile()

  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    if(fiscal AND line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z]*)>")
      fail("${source}: includes <${CMAKE_MATCH_1}>, and ${from} stays free of Qt")
    endif()
    if(module AND line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z]*)>" AND widget_${CMAKE_MATCH_1})
      fail("${source}: includes <${CMAKE_MATCH_1}>, a widget, and is a module of ${from}")
    endif()
    if(NOT is_test AND line MATCHES "#[ \t]*include[ \t]*<(QtWidgets/)?QFileDialog>"
       AND NOT source STREQUAL "platform/ui/DialogoArquivo.cpp")
      fail("${source}: includes <QFileDialog>; a file dialog is made by platform/ui/DialogoArquivo.h")
    endif()
    if(NOT line MATCHES "#[ \t]*include[ \t]*\"((${tops_regex})/[^\"]+)\"")
      continue()
    endif()
    set(included ${CMAKE_MATCH_1})
    if(module AND included MATCHES "^platform/ui/|(^|/)screens/")
      fail("${source}: includes ${included}, a screen's, and is a module of ${from}")
    endif()
    owner_of(${included} to)
    if(to STREQUAL "" OR to STREQUAL from)
      continue()
    endif()
    set(to_pos ${pos_${to}})
    if(NOT is_test AND (helper_${to_pos} OR included MATCHES "(^|/)tests/"))
      fail("${source}: includes ${included}, a test helper, and is no test")
    elseif(to_pos GREATER from_pos AND NOT (is_test AND helper_${to_pos} AND to_pos LESS_EQUAL helpers_end))
      fail("${source}: includes ${included}, but ${to} comes after ${from} in TRUMO_FOLDERS")
    endif()
  endforeach()
endforeach()

if(MODULE_LINKS)
  file(STRINGS ${MODULE_LINKS} widget_links)
  foreach(chain IN LISTS widget_links)
    fail("a module links Qt Widgets: ${chain}")
  endforeach()
endif()

if(errors)
  message(FATAL_ERROR "The sources break the folder order:\n${errors}")
endif()
list(LENGTH sources checked)
message(STATUS "folder order: ${checked} sources follow the ${count} folders of TRUMO_FOLDERS")
