// frmEditPlot: the modal "Plot Options" dialog of a time-series window: the
// limit and tick modes, manual values and units of the left, right and scatter
// X axes and the range and ticks of the time axis.
//
// The dialog is made on a copy of the window's plot settings and hands each
// applied change back through CallingForm (the window's RefreshView of the
// axes). OpeningSettings stays the settings at opening; OK applies only what
// differs from the settings last applied.
#pragma once

#include "app/HelpTopic.h"
#include "timeseries/model/PlotInfo.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class frmEditPlot : public QDialog {
    Q_OBJECT
public:
    // Shows settings, the calling window's plot settings (copied).
    explicit frmEditPlot(const PlotInfo& settings, QWidget* parent = nullptr);

    // Ticks "Use these settings for all new analyses" at activation, for good.
    bool SetDefaults = false;
    // The calling window's refresh of its axes with the settings applied:
    // false when they cannot be applied. Empty: Apply only keeps them.
    std::function<bool(const PlotInfo&)> CallingForm;
    // The settings as the last Apply read them (the settings at opening
    // before the first): what CallingForm was last handed.
    [[nodiscard]] const PlotInfo& settings() const { return Settings; }

    // Activation with the mode value: bit i of the low byte enables page i;
    // (value without its low byte) / 256 - 1 is the page shown.
    void Activate(int tag);
    // The help topic of the page shown (44110 + 10 x page; 44100 before).
    [[nodiscard]] HelpTopic helpTopic() const { return m_helpTopic; }

    // The controls from a record, and back into one.
    void ShowSettings(const PlotInfo& info);
    void ReadSettings(PlotInfo& info);
    // True when the controls differ from the reference in what they edit,
    // the reference taken as the controls would show it.
    [[nodiscard]] bool SettingsChanged(const PlotInfo& reference);

    // Handlers, public so that tests drive them as the user does.
    void cmdApply_Click();
    // The Apply button, clicked or by Alt+A: the box the keys were in is
    // checked first, and a refused one (told, the keys back in it) applies
    // nothing.
    void cmdApply_Pressed();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();
    // The numeric checks of the text boxes: false (after the message, with
    // the focus back in the box) when the text is refused.
    bool CheckBox(QLineEdit* box);
    // Checks every box the dialog shows on its pages that can be chosen, page
    // by page: the first refused is told (its page brought up, the keys in
    // it), and false comes back.
    [[nodiscard]] bool CheckEveryBox();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    // The unit list's item for units (compared trimmed, without regard to
    // case), or -1.
    [[nodiscard]] int UnitItem(int index, const QString& units) const;
    void ShowAxisSettings(int index, const PlotAxis& axis);
    void ReadAxisSettings(int index, PlotAxis& axis);
    void RestoreOpeningSettings();
    // Hands Settings to CallingForm: false when the window refuses them or
    // fails on them (the failure is told to the user).
    bool applyToWindow();
    void cboLimit_Click(QComboBox* combo, QLineEdit* box, int fixedIndex, int manualIndex);
    void cboTime_Click();
    void cboTimeTicks_Click();
    void cmdTab_Click(int page);
    void chkSaveAsDefault_Click();
    [[nodiscard]] bool UnloadRules();
    // Why the box's text is refused, or "" when it is taken.
    [[nodiscard]] QString Refusal(const QLineEdit* box) const;
    void setIndex(QComboBox* combo, int index);

    PlotInfo Settings;        // the settings the dialog edits, as the last Apply read them
    PlotInfo OpeningSettings; // the settings the dialog was made on
    PlotInfo LastApplied;     // Settings after the last Apply (OpeningSettings before)
    bool Applied = false;
    bool OKPressed = false;
    bool m_closing = false;           // the unload rules ran and allowed closing
    QPointer<QLineEdit> leftForApply; // the box a press on Apply took the keys from, unchecked
    HelpTopic m_helpTopic = HelpTopic::PlotOptions;

    QTabWidget* cmdTab = nullptr;
    std::array<QComboBox*, 3> cboUnits {}, cboMin {}, cboMax {}, cboTicks {};
    std::array<QLineEdit*, 3> txtMin {}, txtMax {}, txtTicks {};
    QComboBox* cboTime = nullptr;
    QComboBox* cboTimeTicks = nullptr;
    std::array<QLineEdit*, 2> txtYear {}, txtMonth {};
    std::array<QLabel*, 2> lblYear {}, lblMonth {};
    QLineEdit* txtTimeTicks = nullptr;
    QLabel* lblTickNum = nullptr;
    QCheckBox* chkSaveAsDefault = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdApply = nullptr;
    QPushButton* cmdHelp = nullptr;
};
