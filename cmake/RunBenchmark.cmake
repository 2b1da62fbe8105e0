# Runs one benchmark as a test (see vigitrax_add_benchmark_run in Vigitrax.cmake):
#   BENCHMARK  the program
#   ARGUMENTS  its arguments, a list
#   MEASURES   patterns, a list: each must match a line of what it prints
# The test fails when the benchmark does not end with exit code 0 (a crash
# included) or leaves out a figure or a reference a pattern names. It times
# nothing: the figures stay the benchmark's own business.
execute_process(COMMAND ${BENCHMARK} ${ARGUMENTS}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
cmake_path(GET BENCHMARK FILENAME name)
message("${output}")
if(NOT errors STREQUAL "")
  message("${errors}")
endif()
if(NOT result STREQUAL "0")
  message(FATAL_ERROR "${name} ended with ${result}, not 0")
endif()
foreach(pattern IN LISTS MEASURES)
  if(NOT output MATCHES "${pattern}")
    message(FATAL_ERROR "${name} printed no line matching \"${pattern}\": what it names was not measured")
  endif()
endforeach()
