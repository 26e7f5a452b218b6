# The web build's libraries. Debian's emscripten has no ports, so SDL2, SDL2_mixer, SQLite and
# Recast/Detour are built here from the sources third_party/fetch_sources.sh fetched (pinned
# checksums) into the build folder; the header-only libraries are Debian's. Defines the targets
# and variables the desktop build gets from find_package.
set(JP_WEB_SOURCES "${CMAKE_BINARY_DIR}/_sources" CACHE PATH "Fetched third-party sources of the web build")
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/third_party/fetch_sources.sh ${JP_WEB_SOURCES} RESULT_VARIABLE fetched)
if(NOT fetched EQUAL 0)
  message(FATAL_ERROR "The web build's third-party sources could not be fetched (see the line above)")
endif()

# CMake knows no whole-archive linking for emscripten; its linker (wasm-ld) takes GNU ld's flags.
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# Debian's emscripten runs its JavaScript optimiser with node, which must find Debian's node
# modules (acorn) when node itself does not come from Debian.
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# Every object of the program is built the same way: exceptions are caught (the content and
# save readers rely on them) and nothing uses threads.
add_compile_options(-fexceptions)
# EM_ASM's inline script names arguments $0, $1...; clang 14 warns that the coroutine support
# it has (the compat header's) goes away in clang 15, which has <coroutine> itself; and it counts
# a component's type-name constant as unused in test classes that never ask for it.
add_compile_options(-Wno-dollar-in-identifier-extension -Wno-deprecated-experimental-coroutine -Wno-unused-const-variable)
add_link_options(-fexceptions)

# Debian's header-only libraries, reached through a folder of their own so that the host's
# /usr/include (glibc) never mixes with emscripten's.
set(JP_WEB_HEADERS "${CMAKE_BINARY_DIR}/_headers")
file(MAKE_DIRECTORY ${JP_WEB_HEADERS})
foreach(dir nlohmann glm)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "The web build needs Debian's /usr/include/${dir} (make deps installs it)")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${JP_WEB_HEADERS}/${dir} SYMBOLIC)
endforeach()
if(NOT EXISTS /usr/include/tiny_gltf.h)
  message(FATAL_ERROR "The web build needs Debian's /usr/include/tiny_gltf.h (make deps installs it)")
endif()
file(CREATE_LINK /usr/include/tiny_gltf.h ${JP_WEB_HEADERS}/tiny_gltf.h SYMBOLIC)
include_directories(SYSTEM ${JP_WEB_HEADERS})

# Programs run under Node (the test suites, the headless program) read and write the real file
# system and grow their memory as the desktop programs do.
# Node 18 and later have a fetch() that this emscripten's loader would use for the .wasm file
# next to the program, which fetch cannot read: the programs are run without it.
find_program(JP_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${JP_NODE};--no-experimental-fetch")
set(JP_NODE_LINK_OPTIONS -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node
  "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/node_env.js")
# Tests the web build leaves out, in gtest's filter syntax: one forks a process, which Node's
# WebAssembly cannot; one holds a folder with flock, which does nothing there (the page keeps a
# second tab off the save with the browser's Web Locks instead, and the browser test checks it).
# The full-disk cases fill a disk with a per-process file-size limit, which Node's file system
# does not apply; the small-log and refused-store cases test WAL files (a log, a -shm) that the
# web store, on a rollback journal, does not have. The ten hours of autopilot play are the same
# code as the desktop's and take ten minutes under Node; the desktop suite and the soak play them.
set(JP_WEB_SKIPPED_TESTS "StoreTest.KilledProcessLosesNoCommittedSave:StoreTest.SecondCopyOnTheSameFolderIsRefused:\
FullDiskTest.*:NotificationsTest.FullDiskLeavesTheFileAsItWas:StoreTest.LogStaysSmallSoANearlyFullDiskKeepsSaving:\
StoreTest.StoreThatCannotBeWrittenIsRefused:ParkLeftAloneRun.*")

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)

add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/third_party ${CMAKE_BINARY_DIR}/third_party)
add_library(SQLite::SQLite3 ALIAS jp_sqlite3)
set(RECAST_LIB jp_recast)
set(DETOUR_LIB jp_detour)
set(DETOUR_CROWD_LIB jp_detour_crowd)
set(DETOUR_TILECACHE_LIB jp_detour_tilecache)
set(RECAST_INCLUDE "")

if(JP_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  # Debian's googletest sources; their CMake names the GTest:: targets the suites link.
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
