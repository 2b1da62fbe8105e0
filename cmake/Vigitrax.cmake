# Helpers shared by every folder's CMakeLists.txt.

# vigitrax_program_library(<target>): link <target> into the program `vigitrax`.
function(vigitrax_program_library target)
  set_property(GLOBAL APPEND PROPERTY VIGITRAX_PROGRAM_LIBRARIES ${target})
endfunction()

# vigitrax_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One Qt Test executable per test class, registered with CTest. Every test runs
# offscreen with its own HOME and XDG folders under the build tree, so no test
# ever reads or writes the real user's settings or documents.
function(vigitrax_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vx_testcommon Qt6::Test)
  target_compile_definitions(${name} PRIVATE
    VIGITRAX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    VIGITRAX_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    VIGITRAX_PROGRAM_DIR="${VIGITRAX_PROGRAM_DIR}")
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  file(MAKE_DIRECTORY ${home})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_DATA_HOME=${home}/.local/share;XDG_RUNTIME_DIR=${home}/run;TMPDIR=${home}/tmp")
  file(MAKE_DIRECTORY ${home}/run ${home}/tmp)
endfunction()
