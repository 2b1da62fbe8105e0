// frmPlotLegend: a small tool window that lists the time-axis labels of one
// graph as a numbered legend ("1.", a tab, the label), with Close and Help.
// It remembers its place and size (twips) as "Plots"/"LegendPos".
//
// Nothing in the program opens this window: no command refers to it and
// nothing names the graph it would list. It is kept complete so that it works
// once something does (setGraph, then Load_data).
#pragma once

#include "app/HelpTopic.h"

#include <QWidget>

class QListWidget;
class QPushButton;

class frmPlotLegend : public QWidget {
    Q_OBJECT
public:
    static constexpr HelpTopic HelpContextID = HelpTopic::GraphLegend;

    // Places the window from "Plots"/"LegendPos": as stored when all four
    // numbers are non-zero, else 3500 by 4000 twips over the main window.
    explicit frmPlotLegend(QWidget* parent = nullptr);
    ~frmPlotLegend() override;

    // The graph Load_data lists: a graph file in the working folder and the
    // position of the graph's record in it.
    void setGraph(const QString& graphFile, qint64 position);
    // Adds the lines of the graph's time-axis labels to the list; a graph that
    // cannot be read adds none.
    void Load_data();

    QListWidget* lstLegend = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdHelp = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void cmdClose_Click();
    void cmdHelp_Click();

private:
    void SavePosition() const;

    QString m_graphFile; // bare name in the working folder; "" none
    qint64 m_position = 0;
};
