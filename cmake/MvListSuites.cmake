# Run after a test executable is linked (cmake -P): lists its test suites and writes one CTest test
# per suite into OUT. A suite runs in one process: its tests share the process's start-up (the
# dynamic loader, the sanitizers' set-up and leak scan at exit), which cost far more than most tests.
# Arguments: EXE (the executable), OUT (the file to write), TIMEOUT (seconds a suite may take).
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${rc}): ${errors}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(text "")
set(seen "")
foreach(line IN LISTS lines)
  # A suite line starts in the first column and ends its name with a dot (typed and value-
  # parameterised suites add a comment after it); test lines are indented.
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    if(suite IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${suite}")
    string(APPEND text "add_test([==[${suite}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n")
    string(APPEND text "set_tests_properties([==[${suite}]==] PROPERTIES TIMEOUT ${TIMEOUT})\n")
  endif()
endforeach()
file(WRITE "${OUT}" "${text}")
