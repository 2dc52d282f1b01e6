# mv_system_pch(TARGET OUT_VAR [OPTIONS option...] HEADERS header...): with clang, an object
# library whose object is a precompiled header of the headers, made with the options; OUT_VAR (in
# the caller) names the .pch. Its main file is a system header and the headers it takes are found
# on the system's include path, so it names no path of the checkout or the build folder. CMake's
# own precompiled headers name their build folder where the cache does not rewrite it, and a fresh
# clone missed them.
function(mv_system_pch target out)
  cmake_parse_arguments(ARG "" "" "OPTIONS;HEADERS" ${ARGN})
  set(_main /usr/include/stdint.h)
  if(NOT EXISTS ${_main})
    message(FATAL_ERROR "${_main} is missing: the precompiled headers start from it")
  endif()
  add_library(${target} OBJECT ${_main})
  set_source_files_properties(${_main} PROPERTIES LANGUAGE CXX)
  target_compile_options(${target} PRIVATE ${ARG_OPTIONS})
  foreach(_h ${ARG_HEADERS})
    target_compile_options(${target} PRIVATE "SHELL:-include ${_h}")
  endforeach()
  # No time stamps in it: a copy from the cache is taken as it is.
  target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp -x c++-header)
  set(${out} ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir${_main}${CMAKE_CXX_OUTPUT_EXTENSION} PARENT_SCOPE)
endfunction()

# With clang, the standard headers the libraries share come precompiled, once per build
# (mv_src_pch): a library source then takes about a quarter less compile time (GCC's precompiled
# header saved nothing at -O2). It has the libraries' own options (their coverage
# instrumentation), as a precompiled header must.
set(MV_SRC_PCH "")
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  mv_system_pch(mv_src_pch MV_SRC_PCH OPTIONS ${MV_COVERAGE_OPTIONS}
                HEADERS algorithm array atomic cmath cstddef cstdint cstdio cstdlib cstring deque functional map
                        memory mutex optional span string string_view unordered_map utility vector)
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
