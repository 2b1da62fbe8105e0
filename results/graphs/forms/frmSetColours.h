// frmSetColours: the modal "Set Graph Colors" editor of the graph windows. It
// shows six of the eleven graph colours as swatches with their names; a click
// on a swatch or its name, or Enter or Space on the selected one, picks a new
// colour through the colour dialog. Edits stay in the editor until Apply (all
// graph windows redraw with them) or OK (saved as well); Defaults resets all
// eleven edited colours; Cancel and Escape take back what Apply put in force.
// Closing the editor by its frame leaves what was last applied, unsaved.
//
// Tab and Shift+Tab step through the swatches before they leave the swatch box
// (Tab from the last swatch goes to OK, Shift+Tab from the first to Help, and
// the tab order wraps from Help to the first swatch); a frame round the
// selected name marks the box's focus.
#pragma once

#include "app/HelpTopic.h"

#include "results/graphs/GraphColours.h"

#include <QDialog>

class GraphPicture;
class QFrame;
class QLabel;
class QPushButton;

class frmSetColours : public QDialog {
    Q_OBJECT
public:
    static constexpr HelpTopic HelpContextID = HelpTopic::GraphColours;

    // Loads the editor on the colours in force (MainPlot::GraphColours).
    explicit frmSetColours(QWidget* parent = nullptr);
    ~frmSetColours() override;

    // The Set Colors command: the editor, modally, or the resources message.
    static void ShowSetColours(QWidget* parent);

    [[nodiscard]] int selectedSwatch() const { return m_selected; }
    [[nodiscard]] const GraphColourTable& editedColours() const { return m_edited; }
    // The swatch box's picture (the swatches; the names are labels on it).
    [[nodiscard]] GraphPicture* swatchPicture() const { return picSwatches; }
    // The centre of a swatch in the swatch picture's pixels.
    [[nodiscard]] QPoint swatchCentre(int swatch);

    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdApply = nullptr;
    QPushButton* cmdDefault = nullptr;
    QPushButton* cmdHelp = nullptr;
    QFrame* picColourBox = nullptr; // takes the focus and the keys
    QLabel* lblColourNames[6] = {};
    QFrame* shpFakeFocus = nullptr;

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdApply_Click();
    void cmdDefault_Click();
    void cmdHelp_Click();

private:
    void SelectSwatch(int index);
    void ChooseColour(int index);
    void picColourBox_Paint();
    void picColourBox_MouseDown(Qt::MouseButton button, QPointF at);
    [[nodiscard]] bool picColourBox_KeyDown(int key, bool tab, bool backwards);
    void picColourBox_GotFocus(Qt::FocusReason reason);
    // The side of a swatch (twips): the height of "B" in a font sized from the
    // editor's size.
    [[nodiscard]] double swatchSide();

    GraphPicture* picSwatches = nullptr;
    GraphColourTable m_starting; // the colours in force when the editor opened
    GraphColourTable m_edited;   // the colours the swatches show
    int m_selected = 0;          // 0 .. 5
};
