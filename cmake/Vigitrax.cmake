# Helpers shared by every folder's CMakeLists.txt.

# vigitrax_program_library(<target>): link <target> into the program `vigitrax`.
function(vigitrax_program_library target)
  set_property(GLOBAL APPEND PROPERTY VIGITRAX_PROGRAM_LIBRARIES ${target})
endfunction()

# Where the tests' HOME and temporary folders live. Studies commit often and
# every commit waits for the disk, which on a busy machine makes the study tests
# slow; nothing a test checks needs its files to reach the disk, so they live in
# memory where the system offers it (/dev/shm), in a folder of this build tree's
# own, and under the build tree otherwise.
if(NOT DEFINED VIGITRAX_TEST_ROOT)
  if(IS_DIRECTORY /dev/shm)
    string(MD5 build_tag "${CMAKE_BINARY_DIR}")
    string(SUBSTRING "${build_tag}" 0 16 build_tag)
    set(root /dev/shm/vigitrax-tests-${build_tag})
  else()
    set(root ${CMAKE_BINARY_DIR}/test-home)
  endif()
  set(VIGITRAX_TEST_ROOT ${root} CACHE PATH "Folder of the tests' HOME and temporary folders")
endif()

# vigitrax_test_environment(<variable> <test>): the environment of a test run:
# offscreen, with its own HOME, XDG folders and TMPDIR under VIGITRAX_TEST_ROOT,
# so no test ever reads or writes the real user's settings or documents. The
# folders are made by the test vigitrax_test_folders, which CTest runs first (a
# memory folder does not outlive a restart).
function(vigitrax_test_environment variable test)
  set(home ${VIGITRAX_TEST_ROOT}/${test})
  set(environment QT_QPA_PLATFORM=offscreen HOME=${home} XDG_CONFIG_HOME=${home}/.config
      XDG_DATA_HOME=${home}/.local/share XDG_RUNTIME_DIR=${home}/run TMPDIR=${home}/tmp)
  if(VIGITRAX_SANITIZE)
    # The leak suppressions name the functions of Qt (and of fontconfig under
    # it) that keep memory. Qt's libraries have no frame pointers, so only the
    # slower full unwinding finds those frames on an allocation's stack; ten
    # frames reach them.
    list(APPEND environment
         ASAN_OPTIONS=fast_unwind_on_malloc=0:malloc_context_size=10
         LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/LeakSuppressions.txt)
  endif()
  set_property(GLOBAL APPEND PROPERTY VIGITRAX_TEST_FOLDERS ${home}/run ${home}/tmp)
  set(${variable} "${environment}" PARENT_SCOPE)
endfunction()

# vigitrax_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One Qt Test executable per test class, registered with CTest and run in the
# environment of vigitrax_test_environment.
function(vigitrax_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Every test has the guard that fails a modal window left waiting (ModalGuard.h).
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vx_testcommon vx_modalguard Qt6::Test)
  target_compile_definitions(${name} PRIVATE
    VIGITRAX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    VIGITRAX_PROGRAM_DIR="${VIGITRAX_PROGRAM_DIR}")
  vigitrax_test_environment(environment ${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 300
    FIXTURES_REQUIRED vigitrax_test_folders
    ENVIRONMENT "${environment}")
endfunction()

# The desktop languages of the language lane: a German and a French desktop,
# whose numbers take the comma and group with a point or a space.
set(VIGITRAX_LANGUAGE_LANE de_DE fr_FR)

# vigitrax_language_lane(<tests...> [SHOWN_IN_C <tests...>]): runs each test
# registered by vigitrax_add_test once more per desktop language of
# VIGITRAX_LANGUAGE_LANE, as "<test>@de_DE" and so on, labelled "language".
# LANG and LC_ALL name the language, so the C library's conversions follow it
# as on such a desktop, and VIGITRAX_TEST_LOCALE tells TestEnvironment::init to
# make it the tests' default QLocale too: a conversion of a file's numbers that
# follows the desktop then fails there. The tests after SHOWN_IN_C check texts
# shown in the user's language as the C locale shows them (a table cell
# "1.500", a typed date month first); their default QLocale stays C, while the
# C library still takes the lane's language.
function(vigitrax_language_lane)
  cmake_parse_arguments(ARG "" "" "SHOWN_IN_C" ${ARGN})
  foreach(test ${ARG_UNPARSED_ARGUMENTS} ${ARG_SHOWN_IN_C})
    foreach(language ${VIGITRAX_LANGUAGE_LANE})
      set(lane ${test}@${language})
      set(shown ${language}.UTF-8)
      if(test IN_LIST ARG_SHOWN_IN_C)
        set(shown C)
      endif()
      vigitrax_test_environment(environment ${lane})
      list(APPEND environment LANG=${language}.UTF-8 LC_ALL=${language}.UTF-8
           VIGITRAX_TEST_LOCALE=${shown})
      add_test(NAME ${lane} COMMAND ${test})
      set_tests_properties(${lane} PROPERTIES
        TIMEOUT 300
        LABELS language
        FIXTURES_REQUIRED vigitrax_test_folders
        ENVIRONMENT "${environment}")
    endforeach()
  endforeach()
endfunction()

# vigitrax_add_benchmark_run(<benchmark> [ARGS <arguments...>] MEASURES <patterns...>
#                            [SETS_UP <fixture>] [NEEDS <fixture>])
# Runs the benchmark once as a test (label "bench"), with arguments that make it
# small enough for every build (seconds), in the environment of
# vigitrax_test_environment. The test passes when the benchmark ends with exit
# code 0 and prints a line matching each pattern of MEASURES: the figure it
# names and the reference it sets it beside, so that a benchmark that crashes or
# no longer measures what it names fails. It times nothing. SETS_UP names the
# fixture its run leaves behind (a folder a later benchmark reads), NEEDS the
# fixture it reads. A test folder under VIGITRAX_TEST_ROOT, <benchmark>/tmp, is
# its TMPDIR; an argument may name it as VIGITRAX_BENCH_TMP.
function(vigitrax_add_benchmark_run benchmark)
  cmake_parse_arguments(ARG "" "SETS_UP;NEEDS" "ARGS;MEASURES" ${ARGN})
  if(NOT ARG_MEASURES)
    message(FATAL_ERROR "vigitrax_add_benchmark_run(${benchmark}) names nothing it measures")
  endif()
  list(TRANSFORM ARG_ARGS REPLACE "VIGITRAX_BENCH_TMP" "${VIGITRAX_TEST_ROOT}/${benchmark}/tmp")
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${benchmark}.run.cmake)
  file(GENERATE OUTPUT ${script} CONTENT
"set(BENCHMARK [==[$<TARGET_FILE:${benchmark}>]==])
set(ARGUMENTS [==[${ARG_ARGS}]==])
set(MEASURES [==[${ARG_MEASURES}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/RunBenchmark.cmake]==])
")
  vigitrax_test_environment(environment ${benchmark})
  set(fixtures vigitrax_test_folders ${ARG_NEEDS})
  add_test(NAME ${benchmark} COMMAND ${CMAKE_COMMAND} -P ${script})
  set_tests_properties(${benchmark} PROPERTIES
    TIMEOUT 300
    LABELS bench
    FIXTURES_REQUIRED "${fixtures}"
    ENVIRONMENT "${environment}")
  if(ARG_SETS_UP)
    set_tests_properties(${benchmark} PROPERTIES FIXTURES_SETUP ${ARG_SETS_UP})
  endif()
  # The benchmarks that read one fixture's folder take turns: some rewrite files in it.
  if(ARG_NEEDS)
    set_tests_properties(${benchmark} PROPERTIES RESOURCE_LOCK ${ARG_NEEDS})
  endif()
endfunction()

# vigitrax_add_test_folders(): registers the test that makes every test's
# folders; called once, after the last vigitrax_add_test and
# vigitrax_add_benchmark_run.
function(vigitrax_add_test_folders)
  get_property(folders GLOBAL PROPERTY VIGITRAX_TEST_FOLDERS)
  add_test(NAME vigitrax_test_folders COMMAND ${CMAKE_COMMAND} -E make_directory ${folders})
  set_tests_properties(vigitrax_test_folders PROPERTIES FIXTURES_SETUP vigitrax_test_folders)
endfunction()
