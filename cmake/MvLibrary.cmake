# With clang, the standard headers the libraries share come precompiled, once per build
# (mv_src_pch): a library source then takes about a quarter less compile time (GCC's precompiled
# header saved nothing at -O2). Built like the tests' (tests/CMakeLists.txt): its main file is a
# system header and the headers it takes are the system's, so the .pch names no path of the
# checkout and the compile cache hands it to a clone elsewhere. It has the libraries' own options
# (their coverage instrumentation), as a precompiled header must.
set(MV_SRC_PCH "")
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(_mv_pch_main /usr/include/stdint.h)
  if(NOT EXISTS ${_mv_pch_main})
    message(FATAL_ERROR "${_mv_pch_main} is missing: the libraries' precompiled header starts from it")
  endif()
  add_library(mv_src_pch OBJECT ${_mv_pch_main})
  set_source_files_properties(${_mv_pch_main} PROPERTIES LANGUAGE CXX)
  target_compile_options(mv_src_pch PRIVATE ${MV_COVERAGE_OPTIONS})
  foreach(_h algorithm array atomic cmath cstddef cstdint cstdio cstdlib cstring deque functional map memory
             mutex optional span string string_view unordered_map utility vector)
    target_compile_options(mv_src_pch PRIVATE "SHELL:-include ${_h}")
  endforeach()
  # No time stamps in it: a copy from the cache is taken as it is.
  target_compile_options(mv_src_pch PRIVATE -Xclang -fno-pch-timestamp -x c++-header)
  set(MV_SRC_PCH ${CMAKE_BINARY_DIR}/CMakeFiles/mv_src_pch.dir${_mv_pch_main}${CMAKE_CXX_OUTPUT_EXTENSION})
endif()

# mv_use_src_pch(TARGET...): the targets' sources compile against mv_src_pch (with clang). Called
# in the folder that made the targets. Not for a target that an outside package gives compile
# flags of its own (threads, feature macros): clang refuses a precompiled header made without them.
function(mv_use_src_pch)
  if(NOT MV_SRC_PCH)
    return()
  endif()
  foreach(target ${ARGN})
    get_target_property(_srcs ${target} SOURCES)
    target_compile_options(${target} PRIVATE "SHELL:-include-pch ${MV_SRC_PCH}")
    set_source_files_properties(${_srcs} PROPERTIES OBJECT_DEPENDS ${MV_SRC_PCH})
    add_dependencies(${target} mv_src_pch)
  endforeach()
endfunction()

# mv_library(NAME dir... [EXCLUDE file...]): a static library of every .cpp below the folders.
function(mv_library name)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  set(srcs)
  foreach(dir ${ARG_UNPARSED_ARGUMENTS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "/${ex}$")
  endforeach()
  if(NOT srcs)
    set(stub ${CMAKE_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// no sources yet\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_compile_options(${name} PRIVATE ${MV_COVERAGE_OPTIONS})
  # Only the tools see tools/: the client's libraries cannot include a tool's header by mistake.
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  list(FILTER ARG_UNPARSED_ARGUMENTS INCLUDE REGEX "^tools/")
  if(ARG_UNPARSED_ARGUMENTS)
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/tools)
  endif()
endfunction()
