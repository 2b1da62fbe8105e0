# Runs the layer check on the planted tree layers/ and fails unless it reports
# exactly the faults below: one planted file for each spelling of an include the
# check must read, while the tree's clean files use the spellings it must allow.
# Run by CTest as `include_layers_cases`:
#   cmake -DCHECK=<CheckLayers.cmake> -DQT_INCLUDE_DIR=<Qt's include folder> -P CheckLayersCases.cmake
cmake_minimum_required(VERSION 3.25)
set(expected
  # Upward includes: from the top of the tree in quotes and in angle brackets,
  # and relative to the including file.
  "results/UpQuoted.cpp: includes \"analysis/AnalysisRun.h\", from analysis/ above results/"
  "results/UpAngle.cpp: includes <analysis/AnalysisRun.h>, from analysis/ above results/"
  "results/tables/UpRelative.cpp: includes \"../../analysis/AnalysisRun.h\", from analysis/ above results/"
  # Qt widgets in widget-free logic that has no forms/ folder beside it.
  "timeseries/model/WidgetAngle.h: includes the widget <QWidget> outside a forms/ folder"
  "timeseries/model/WidgetModule.h: includes the widget <QtWidgets/QDialog> outside a forms/ folder"
  "timeseries/model/WidgetLowercase.h: includes the widget <qwidget.h> outside a forms/ folder"
  "timeseries/model/WidgetQuoted.h: includes the widget \"QtWidgets\" outside a forms/ folder"
  "timeseries/model/WidgetPrintDialog.h: includes the widget <QPrintDialog> outside a forms/ folder"
  # Qt's print support, which brings in widgets, anywhere but in the source of
  # the program's printer: not even in the printer's header.
  "platform/ProgramPrinter.h: includes <QPrinter> of Qt's print support, which brings in widgets, outside a forms/ folder"
  "timeseries/model/PrintSupportModule.h: includes <QtPrintSupport> of Qt's print support, which brings in widgets, outside a forms/ folder"
  "timeseries/model/PrintSupportLowercase.h: includes <qprinterinfo.h> of Qt's print support, which brings in widgets, outside a forms/ folder"
  # Test helpers, which the program is not made of.
  "analysis/TestHelper.cpp: includes \"tests/common/StudyFixture.h\", from tests/, which is not part of the program"
  "results/tables/TestRelative.cpp: includes \"../../tests/common/StudyFixture.h\", from tests/, which is not part of the program"
  # Windows in widget-free logic: relative, found beside the file, of a lower
  # layer, and a form made by uic.
  "timeseries/model/WindowRelative.h: includes the window \"../forms/frmTimeChild.h\" outside a forms/ folder"
  "timeseries/WindowBeside.h: includes the window \"forms/frmTimeChild.h\" outside a forms/ folder"
  "results/WindowBelow.h: includes the window \"platform/forms/frmPrompt.h\" outside a forms/ folder"
  "analysis/UiForm.cpp: includes the window \"ui_frmRun.h\" outside a forms/ folder")

execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_CURRENT_LIST_DIR}/layers
          -DQT_INCLUDE_DIR=${QT_INCLUDE_DIR} -P ${CHECK}
  RESULT_VARIABLE result
  ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "The layer check passed the planted tree")
endif()
string(REGEX MATCHALL "\n +[^ \n][^\n]*: includes [^\n]*" reported "${output}")
list(TRANSFORM reported STRIP)
list(SORT reported)
list(SORT expected)
if(NOT reported STREQUAL expected)
  set(missed ${expected})
  list(REMOVE_ITEM missed ${reported})
  set(extra ${reported})
  list(REMOVE_ITEM extra ${expected})
  string(REPLACE ";" "\n  " missed "${missed}")
  string(REPLACE ";" "\n  " extra "${extra}")
  message(FATAL_ERROR
    "The layer check missed:\n  ${missed}\nand reported besides:\n  ${extra}\nIts output:\n${output}")
endif()
