# Fails when a C++ source under the given folders differs from what
# clang-format makes of it. Run by CTest as `source_format`:
#   cmake -DCLANG_FORMAT=<exe> -DSOURCE_DIR=<root> -P CheckFormat.cmake
set(folders platform app studydb import analysis engines results printing maintenance
            timeseries wiring tests bench)
set(files ${SOURCE_DIR}/main.cpp)
foreach(folder ${folders})
  file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  list(APPEND files ${found})
endforeach()
execute_process(
  COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files}
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE result
  ERROR_VARIABLE messages)
if(NOT result EQUAL 0)
  string(REGEX MATCHALL "[^\n]*: error: code should be clang-formatted" lines "${messages}")
  list(REMOVE_DUPLICATES lines)
  string(REPLACE ";" "\n" lines "${lines}")
  message(FATAL_ERROR "Unformatted sources (run clang-format -i on them):\n${lines}")
endif()
