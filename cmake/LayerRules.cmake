# The rules of the README's folder map that both layer checks read: which
# folders the program is made of, and which of its sources may use widgets.
# Included by CheckLayers.cmake (the sources' includes) and
# CheckWidgetFreeBuild.cmake (what the build lets those sources see).

# Outside forms/ folders only these folders' sources use widgets: wiring/ joins
# the windows of every subsystem.
set(widget_folders wiring)
# Qt's modules of widgets. Print support is one too in effect: its library links
# the widget library, and its headers include the widgets' global header.
set(widget_modules QtWidgets QtSvgWidgets QtOpenGLWidgets)
set(print_support_module QtPrintSupport)
# The program's printer is the one widget-free source built on print support;
# its header hides the module, so the code that prints never sees it.
set(print_support_files platform/ProgramPrinter.cpp)

# vigitrax_read_layers(<source dir> <out>): the folders of the map under "Where
# things are" in <source dir>/README.md, from the bottom up.
function(vigitrax_read_layers source_dir out)
  file(STRINGS ${source_dir}/README.md rows REGEX "^\\| `[a-z]+/` \\|")
  set(layers "")
  foreach(row ${rows})
    string(REGEX REPLACE "^\\| `([a-z]+)/`.*" "\\1" folder "${row}")
    list(APPEND layers ${folder})
  endforeach()
  if(NOT layers)
    message(FATAL_ERROR "README.md lists no folders under \"Where things are\"")
  endif()
  set(${out} ${layers} PARENT_SCOPE)
endfunction()

# vigitrax_widget_free(<name> <layers> <out>): whether <name>, a file named from
# the top of the tree, is a program source that must not use widgets: in a folder
# of <layers>, outside forms/ folders and the widget folders.
function(vigitrax_widget_free name layers out)
  string(REGEX REPLACE "/.*" "" top "${name}")
  if(top IN_LIST layers AND NOT top IN_LIST widget_folders AND NOT name MATCHES "/forms/")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()
