# Fails when the build lets a widget-free source of the program see widgets: when
# it compiles with the include folder or the module macro (QT_WIDGETS_LIB) of one
# of Qt's widget modules or of print support, which its library gets by linking
# such a module, or a library that passes one on publicly. Widget-free are the
# sources that include_layers keeps from widget headers (LayerRules.cmake); with
# the widget folders off their include path, a stray <QDialog> stops the build.
# Reads the build's compile_commands.json (CMAKE_EXPORT_COMPILE_COMMANDS).
# Run by CTest as `widget_free_build`:
#   cmake -DSOURCE_DIR=<root> -DCOMPILE_COMMANDS=<compile_commands.json> -P CheckWidgetFreeBuild.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/LayerRules.cmake)

vigitrax_read_layers(${SOURCE_DIR} layers)

# What a module leaves on a compile command: its include folder (.../QtWidgets)
# or its macro (-DQT_WIDGETS_LIB).
function(module_in_reach module command result)
  string(REGEX REPLACE "^Qt" "" bare ${module})
  string(TOUPPER ${bare} upper)
  if(command MATCHES "/${module}( |$)" OR command MATCHES "-DQT_${upper}_LIB( |$)")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# CMake writes each source's entry with one key a line, its command before its file.
file(STRINGS ${COMPILE_COMMANDS} lines REGEX "^  \"(command|file)\": \"")
set(faults "")
set(checked 0)
set(widgets_recognised FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^  \"command\": \"(.*)\",?$")
    set(command "${CMAKE_MATCH_1}")
    continue()
  endif()
  string(REGEX REPLACE "^  \"file\": \"(.*)\",?$" "\\1" file "${line}")
  cmake_path(IS_PREFIX SOURCE_DIR "${file}" NORMALIZE in_tree)
  if(NOT in_tree)
    continue()
  endif()
  file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
  vigitrax_widget_free(${name} "${layers}" widget_free)
  if(NOT widget_free)
    # A window's source shows that the module's traces are recognised at all.
    module_in_reach(QtWidgets "${command}" widgets)
    if(widgets AND name MATCHES "/forms/")
      set(widgets_recognised TRUE)
    endif()
    continue()
  endif()
  if(name IN_LIST print_support_files)
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  set(reached "")
  foreach(module ${widget_modules} ${print_support_module})
    module_in_reach(${module} "${command}" in_reach)
    if(in_reach)
      list(APPEND reached ${module})
    endif()
  endforeach()
  if(reached)
    list(JOIN reached ", " reached)
    list(APPEND faults "${name}: compiles with ${reached} in reach")
  endif()
endforeach()

# Without a widget-free source or a window found, the check would pass blind.
if(checked EQUAL 0)
  message(FATAL_ERROR "${COMPILE_COMMANDS} compiles no widget-free source of the program")
endif()
if(NOT widgets_recognised)
  message(FATAL_ERROR "${COMPILE_COMMANDS} compiles no window with QtWidgets in reach")
endif()
if(faults)
  list(LENGTH faults count)
  list(SORT faults)
  list(TRANSFORM faults PREPEND "  ")
  string(REPLACE ";" "\n" faults "${faults}")
  message(FATAL_ERROR
    "${count} of ${checked} widget-free sources compile with widgets in reach:\n${faults}")
endif()
