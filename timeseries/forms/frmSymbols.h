// frmSymbols: the modal "Select Symbol" dialog: one of 80 marker shapes or "No
// Symbol", a marker size from 1 to 9, and whether that size becomes the
// default of new series.
//
// Symbol codes are size x 256 + marker index; -1 is no marker. Inside the
// dialog cell 80 is the "No Symbol" cell and UserSelection 80 stands for it;
// OK and Cancel turn it into -1 before the caller reads the result.
#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QFrame;
class QPushButton;
class QSlider;
class SymbolCell;

class frmSymbols : public QDialog {
    Q_OBJECT
public:
    static constexpr int NoSymbolCell = 80;

    // Loads: the size check box takes the setting Main/UseAsDefSymbolSize.
    explicit frmSymbols(QWidget* parent = nullptr);

    qint16 InitialSymbol = 0; // the code to start from; set before showing
    qint16 UserSelection = 0; // the chosen code (see above)
    bool Cancelled = true;    // true after Cancel or closing, false after OK

    // Activation, run when the dialog is first shown: maps InitialSymbol,
    // sets the slider, focuses and chooses the start cell.
    void Activate();
    // Makes cell c the chosen one (its border), updating UserSelection.
    void SelectCell(int c);
    // Gives cell c the focus and the only tab stop among the cells.
    void FocusCell(int c);
    // The arrow keys of the focused cell i.
    void CellKey(int i, int key);

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();

    // For tests and the cells.
    [[nodiscard]] int chosenCell() const { return m_chosen; }
    [[nodiscard]] int focusedCell() const { return m_focused; }
    [[nodiscard]] QWidget* cell(int i) const;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    std::array<SymbolCell*, 81> m_cells {};
    QFrame* shpFocus = nullptr;
    QSlider* sldSize = nullptr;
    QCheckBox* chkSizeDef = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;
    int m_chosen = -1;
    int m_focused = -1;
    bool m_activated = false;
    friend class SymbolCell;
    void cellFocus(int i, bool in);
};
