// frmPageLayout: the dialog "Graphical Layout": how many graphs go on a
// printed page: 2 (portrait, one above the other), 1, 4 or 9 (landscape), or a
// custom grid of 1 to 5 across by 1 to 5 down in either orientation, drawn as
// it is typed. OK saves section PageLayout (PowerPageLayout for power charts:
// GraphsPerPage, Orientation, GraphsAcross, GraphsDown); Cancel or the close
// box asks whether to save a changed layout.
#pragma once

#include "printing/PageLayout.h"

#include <QDialog>

class GraphPicture;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class frmPageLayout : public QDialog {
    Q_OBJECT
public:
    explicit frmPageLayout(QWidget* parent = nullptr);

    // Loads the layout of section PageLayout (power 0) or PowerPageLayout.
    void Configure(int power);

    // Shows the dialog modally over parent for the graph layout (the openers
    // of the print dialogs use this).
    static void showFor(QWidget* parent);

protected:
    void done(int result) override;
    // The grid boxes' Enter and Alt keys (see the constructor).
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();

private:
    void build();
    void optLayout_Click(int index);
    void optOrientation_Click(int index);
    void gridBoxLostFocus(QLineEdit* box, const QString& name);
    // True when the entry is refused (after its message).
    [[nodiscard]] bool CheckGridEntry(const QString& value, const QString& name);
    void SavePageLayout();
    void SelectLayoutOption(int index);
    // Shows or hides the custom grid's frame, moving the buttons below it.
    void ShowCustomFrame(bool custom);
    void DrawCustomGrid();
    void warnLandscape();
    [[nodiscard]] bool changed() const;
    [[nodiscard]] int optionOf(int graphsPerPage) const;

    int power = 0;
    bool okPressed = false;
    bool focusReturned = false;
    bool telling = false; // a refusal's message is on the screen
    bool closing = false; // the dialog closes: what the boxes hold is no longer checked
    GraphPageLayout loaded;
    double drawnAcross = 0, drawnDown = 0; // the custom grid drawn last (0: none yet)

public:
    QRadioButton* optLayout[5];
    QToolButton* imgLayout[5]; // imgPortrait, imgLand1, imgLand4, imgLand9, imgCustom
    GraphPicture* picCustom;
    QGroupBox* frmCustom;
    QRadioButton* optOrientation[2];
    QLabel* Label2;
    QLineEdit* txtAcross;
    QLabel* Label3;
    QLineEdit* txtDown;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdHelp;
};
