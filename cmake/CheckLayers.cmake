# Fails when a source includes a folder above its own in the README's map (the
# table under "Where things are" lists the folders from the bottom up), a file of
# tests/ or bench/ (which the program is not made of), or when code outside a
# forms/ folder includes a widget: a window of any forms/ folder, a form made by
# uic (ui_*.h), a header of Qt's widget modules, or one of Qt's print support,
# which brings in widgets (the program's printer alone is built on it). Only
# wiring/, which joins the windows of every subsystem, includes widgets outside
# forms/. Every spelling the compiler accepts is read: "..." and <...>, named
# from the top of the tree or relative to the including file ("../x/y.h"), where
# the compiler looks first for a "..." include.
# Run by CTest as `include_layers` (and on a planted tree as include_layers_cases):
#   cmake -DSOURCE_DIR=<root> -DQT_INCLUDE_DIR=<Qt's include folder> -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/LayerRules.cmake)

vigitrax_read_layers(${SOURCE_DIR} layers)
# Without Qt's headers no widget include would be recognised, and the check would pass.
if(NOT EXISTS "${QT_INCLUDE_DIR}/QtWidgets/QWidget")
  message(FATAL_ERROR "QT_INCLUDE_DIR (${QT_INCLUDE_DIR}) holds no QtWidgets/QWidget")
endif()

# True when <header> (as spelled) names a header of Qt's <module>: bare
# (<QDialog>, <qdialog.h>), with its module (<QtWidgets/QDialog>) or the whole
# module (<QtWidgets>).
function(is_qt_module_header header module result)
  string(REGEX MATCH "^[^/]+" first "${header}")
  if(first STREQUAL module
     OR (NOT header MATCHES "/" AND EXISTS "${QT_INCLUDE_DIR}/${module}/${header}"
         AND NOT IS_DIRECTORY "${QT_INCLUDE_DIR}/${module}/${header}"))
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# True when <header> names a widget: a header of Qt's widget modules, or one of
# the print and page set-up dialogs and preview widgets of print support.
function(is_qt_widget header result)
  set(${result} FALSE PARENT_SCOPE)
  foreach(module ${widget_modules})
    is_qt_module_header("${header}" ${module} in_module)
    if(in_module)
      set(${result} TRUE PARENT_SCOPE)
    endif()
  endforeach()
  is_qt_module_header("${header}" ${print_support_module} print_support)
  get_filename_component(file_name "${header}" NAME)
  if(print_support AND file_name MATCHES "[Dd]ialog|[Ww]idget")
    set(${result} TRUE PARENT_SCOPE)
  endif()
endfunction()

set(faults "")
list(LENGTH layers count)
math(EXPR last "${count} - 1")
foreach(rank RANGE ${last})
  list(GET layers ${rank} folder)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  foreach(source ${sources})
    file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
    get_filename_component(dir ${source} DIRECTORY)
    vigitrax_widget_free(${name} "${layers}" widget_free)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)([>\"]).*" "\\1\\2\\3" spelled
             "${line}")
      string(REGEX REPLACE "^.(.*).$" "\\1" header "${spelled}")
      # A "..." include is first looked for beside the including file, then
      # like a <...> include from the top of the tree.
      set(resolved "")
      if(spelled MATCHES "^\"")
        cmake_path(APPEND dir "${header}" OUTPUT_VARIABLE beside)
        cmake_path(NORMAL_PATH beside)
        if(EXISTS "${beside}")
          set(resolved "${beside}")
        endif()
      endif()
      if(NOT resolved)
        cmake_path(APPEND SOURCE_DIR "${header}" OUTPUT_VARIABLE resolved)
        cmake_path(NORMAL_PATH resolved)
      endif()
      cmake_path(IS_PREFIX SOURCE_DIR "${resolved}" NORMALIZE in_tree)
      if(in_tree)
        file(RELATIVE_PATH target ${SOURCE_DIR} ${resolved})
        string(REGEX REPLACE "/.*" "" top "${target}")
        list(FIND layers "${top}" top_rank)
        if(top_rank GREATER rank)
          list(APPEND faults "${name}: includes ${spelled}, from ${top}/ above ${folder}/")
        elseif(top_rank EQUAL -1 AND IS_DIRECTORY "${SOURCE_DIR}/${top}")
          list(APPEND faults "${name}: includes ${spelled}, from ${top}/, which is not part of the program")
        endif()
        if(widget_free AND target MATCHES "(^|/)forms/")
          list(APPEND faults "${name}: includes the window ${spelled} outside a forms/ folder")
        endif()
      endif()
      if(widget_free)
        get_filename_component(file_name "${header}" NAME)
        if(file_name MATCHES "^ui_.*\\.h$")
          list(APPEND faults "${name}: includes the window ${spelled} outside a forms/ folder")
        endif()
        is_qt_widget("${header}" qt_widget)
        is_qt_module_header("${header}" ${print_support_module} print_support)
        if(qt_widget)
          list(APPEND faults "${name}: includes the widget ${spelled} outside a forms/ folder")
        elseif(print_support AND NOT name IN_LIST print_support_files)
          list(APPEND faults
               "${name}: includes ${spelled} of Qt's print support, which brings in widgets, outside a forms/ folder")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  # Indented, so that CMake prints each fault on a line of its own.
  list(SORT faults)
  list(TRANSFORM faults PREPEND "  ")
  string(REPLACE ";" "\n" faults "${faults}")
  message(FATAL_ERROR "Includes against the layers in README.md's map:\n${faults}")
endif()
