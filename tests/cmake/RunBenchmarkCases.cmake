# Runs the benchmark runs' check (RunBenchmark.cmake) on stand-in benchmarks and fails
# unless it passes the one that ends well and prints every figure it names, and fails,
# saying why, the one that crashes after printing them all and the one that leaves out a
# figure. Run by CTest as `bench_run_cases`:
#   cmake -DRUN=<RunBenchmark.cmake> -DWORK=<the test's own folder> -P RunBenchmarkCases.cmake
cmake_minimum_required(VERSION 3.25)
find_program(SH sh REQUIRED)
file(MAKE_DIRECTORY ${WORK})

# Runs the check on `sh -c <script>`, which must print the two lines it names; `why` is
# what its failure must say, "" where it must pass.
function(check_stand_in name script why)
  set(run ${WORK}/${name}.cmake)
  file(WRITE ${run} "set(BENCHMARK [==[${SH}]==])
set(ARGUMENTS [==[-c;${script}]==])
set(MEASURES [==[merge: [0-9]+ ms;reference: [0-9]+ ms]==])
include([==[${RUN}]==])
")
  execute_process(COMMAND ${CMAKE_COMMAND} -P ${run}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(why STREQUAL "")
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "The check failed the stand-in that ${name}:\n${errors}")
    endif()
  elseif(result EQUAL 0)
    message(FATAL_ERROR "The check passed the stand-in that ${name}:\n${errors}")
  elseif(NOT errors MATCHES "${why}")
    message(FATAL_ERROR "The check failed the stand-in that ${name} without saying why:\n${errors}")
  endif()
endfunction()

set(figures "echo 'merge: 12 ms'\necho 'reference: 3 ms'")
check_stand_in("ends well" "${figures}" "")
check_stand_in("crashes" "${figures}\nkill -SEGV $$" "sh ended with [^\n]+, not 0")
check_stand_in("leaves out a figure" "echo 'merge: 12 ms'"
               "sh printed no line matching \"reference")
