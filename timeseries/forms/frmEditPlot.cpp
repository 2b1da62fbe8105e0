// frmEditPlot: the Plot Options dialog.
#include "timeseries/forms/frmEditPlot.h"

#include "app/StringUtils.h"
#include "app/forms/HelpService.h"
#include "app/forms/MainTravenor.h"
#include "app/forms/MousePointer.h"
#include "platform/Prompt.h"
#include "timeseries/model/PlotSettingsCompare.h"
#include "timeseries/model/TimeSeriesBase.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <optional>

namespace {

// Sets the object name and hands the widget back, so a widget is made and named in one expression;
// Refusal tells the boxes apart by these names.
template <class T> [[nodiscard]] T* named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// Builds the per-index names, e.g. indexed("txtMin", 2) gives "txtMin_2"; Refusal matches the
// prefix up to and including the underscore.
[[nodiscard]] QString indexed(const char* name, int index)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

// A number as the user's locale reads it.
[[nodiscard]] std::optional<double> localeNumber(const QString& text)
{
    // Text that does not read as a number gives no value, so callers keep the old value or refuse
    // the box.
    bool ok = false;
    const double value = StringUtils::ReadTypedNumber(text, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// A number shown as plain decimal text in the user's locale.
[[nodiscard]] QString localeText(double value)
{
    // The digits are made in the C locale first, so they do not depend on the user's settings,
    // with the fewest digits that read back exactly: 2.5 gives "2.5", not "2.500000".
    return StringUtils::ShownNumber(
        QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest));
}

// A 16-bit whole number, halves going to the even neighbour.
[[nodiscard]] qint16 toInt16(double value)
{
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4; ReadSettings checks the range
    // with roundsInto first, so the cast never sees a value beyond 16 bits.
    return qint16(std::nearbyint(value));
}

// Whether a typed count stands for a whole number from low to high: a fraction
// counts as the number it rounds to (halves to even), at both ends alike, so
// 0.6 and 32767.4 are 1 and 32767 and the box's message holds.
[[nodiscard]] bool roundsInto(double value, double low, double high)
{
    // Rounding comes before the comparison: 0.4 rounds to 0 and fails a low of 1, while 12.5
    // rounds to 12 and passes a high of 12.
    const double whole = std::nearbyint(value);
    return whole >= low && whole <= high;
}

// The item order is the stored mode: a Min is its own index, while the Max and time lists lack
// Zero, so their index is one less than Max or TimeEntry.
const QStringList MinItems {"Zero", "Fixed", "Fit Data", "Manual"};
const QStringList MaxItems {"Fixed", "Fit Data", "Manual"};
// Index 0 is Auto and 1 Manual; the manual count box shows only at 1.
const QStringList TickItems {"Auto", "Manual"};

} // namespace

frmEditPlot::frmEditPlot(const PlotInfo& settings, QWidget* parent)
    : QDialog(parent), Settings(settings)
{
    setObjectName(QStringLiteral("frmEditPlot"));
    setWindowTitle(QStringLiteral("Plot Options"));
    setModal(true);
    // The dialog-wide topic holds until cmdTab_Click sets the shown page's own at the end of the
    // constructor.
    HelpService::setContext(this, HelpTopic::PlotOptions);
    build();

    // Load.
    MousePointer::setHourglass();
    // LastApplied starts as the opening settings, so an OK with no Apply compares the controls
    // against those.
    OpeningSettings = Settings;
    LastApplied = OpeningSettings;
    // A study has no unit table, so the list always comes from the shown
    // axes; "meq/l" follows, and duplicates stay.
    QStringList units;
    // Only a shown axis adds its units, trimmed; blank units add an empty item.
    if (OpeningSettings.LeftAxis.ShowAxis)
        units << OpeningSettings.LeftAxis.Units.trimmed();
    if (OpeningSettings.RightAxis.ShowAxis)
        units << OpeningSettings.RightAxis.Units.trimmed();
    units << QStringLiteral("meq/l");
    // Filling a list chooses no item and runs no mode rule.
    auto fill = [](QComboBox* combo, const QStringList& items) {
        // addItems on an empty list selects item 0; the blocker hides that change and
        // setCurrentIndex(-1) then leaves no item, so the first setIndex in ShowSettings is a real
        // change that reaches the mode handlers.
        const QSignalBlocker quiet(combo);
        combo->addItems(items);
        combo->setCurrentIndex(-1);
    };
    for (int i = 0; i < 3; ++i) {
        fill(cboUnits[i], units);
        fill(cboMin[i], MinItems);
        fill(cboMax[i], MaxItems);
        fill(cboTicks[i], TickItems);
    }
    fill(cboTime, MaxItems);
    fill(cboTimeTicks, TickItems);
    // Shown only after every list is filled, so each setIndex finds its items and its handler
    // shows or hides the matching manual box.
    ShowSettings(OpeningSettings);
    // currentChanged fired while build added the first tab, before it was connected, so the shown
    // page's help topic is set here by hand.
    cmdTab_Click(cmdTab->currentIndex());
    MousePointer::setDefault();
}

void frmEditPlot::build()
{
    auto* top = new QVBoxLayout(this);
    cmdTab = named(new QTabWidget, QStringLiteral("cmdTab"));
    top->addWidget(cmdTab);

    // Builds the group for axis i (0 left, 1 right, 2 scatter X) and fills slot i of every
    // per-axis array; each handler captures i, so it acts only on that group's controls.
    auto axisFrame = [this](int i, const QString& caption) {
        auto* frame = named(new QGroupBox(caption), indexed("fraConcentration", i));
        auto* grid = new QGridLayout(frame);
        cboUnits[i] = named(new QComboBox, indexed("cboUnits", i));
        cboMin[i] = named(new QComboBox, indexed("cboMin", i));
        cboMax[i] = named(new QComboBox, indexed("cboMax", i));
        cboTicks[i] = named(new QComboBox, indexed("cboTicks", i));
        txtMin[i] = named(new QLineEdit, indexed("txtMin", i));
        txtMax[i] = named(new QLineEdit, indexed("txtMax", i));
        txtTicks[i] = named(new QLineEdit, indexed("txtTicks", i));
        grid->addWidget(named(new QLabel(QStringLiteral("Units:")), indexed("lblUnits", i)), 0, 0);
        grid->addWidget(cboUnits[i], 0, 1, 1, 2);
        grid->addWidget(named(new QLabel(QStringLiteral("Min:")), indexed("lblMin", i)), 1, 0);
        grid->addWidget(cboMin[i], 1, 1);
        grid->addWidget(txtMin[i], 1, 2);
        grid->addWidget(named(new QLabel(QStringLiteral("Max:")), indexed("lblMax", i)), 2, 0);
        grid->addWidget(cboMax[i], 2, 1);
        grid->addWidget(txtMax[i], 2, 2);
        grid->addWidget(named(new QLabel(QStringLiteral("Ticks:")), indexed("lblTicks", i)), 3, 0);
        grid->addWidget(cboTicks[i], 3, 1);
        grid->addWidget(txtTicks[i], 3, 2);
        grid->setRowStretch(4, 1);
        connect(cboMin[i], &QComboBox::currentIndexChanged, this,
            [this, i] { cboLimit_Click(cboMin[i], txtMin[i], 1, 3); });
        connect(cboMax[i], &QComboBox::currentIndexChanged, this,
            [this, i] { cboLimit_Click(cboMax[i], txtMax[i], 0, 2); });
        connect(cboTicks[i], &QComboBox::currentIndexChanged, this,
            [this, i] { txtTicks[i]->setVisible(cboTicks[i]->currentIndex() == 1); });
        // The filter runs the numeric check as each box loses focus.
        for (QLineEdit* box : {txtMin[i], txtMax[i], txtTicks[i]})
            box->installEventFilter(this);
        return frame;
    };

    auto* vertical = new QWidget;
    auto* verticalLayout = new QHBoxLayout(vertical);
    verticalLayout->addWidget(axisFrame(0, QStringLiteral("Left Axis")));
    verticalLayout->addWidget(axisFrame(1, QStringLiteral("Right Axis")));
    cmdTab->addTab(vertical, QStringLiteral("&Vertical Axes"));

    auto* time = new QWidget;
    auto* timeGrid = new QGridLayout(time);
    cboTime = named(new QComboBox, QStringLiteral("cboTime"));
    cboTimeTicks = named(new QComboBox, QStringLiteral("cboTimeTicks"));
    txtTimeTicks = named(new QLineEdit, QStringLiteral("txtTimeTicks"));
    lblTickNum
        = named(new QLabel(QStringLiteral("Number of Ticks:")), QStringLiteral("lblTickNum"));
    timeGrid->addWidget(
        named(new QLabel(QStringLiteral("Scaling:")), QStringLiteral("lblTime")), 0, 0);
    timeGrid->addWidget(cboTime, 0, 1);
    const char* yearCaptions[] = {"Start Year:", "End Year:"};
    const char* monthCaptions[] = {"Start Month:", "End Month:"};
    // k = 0 is the start and 1 the end: rows 1 and 2 hold the start year and month, rows 3 and 4
    // the end ones.
    for (int k = 0; k < 2; ++k) {
        lblYear[k] = named(new QLabel(QLatin1String(yearCaptions[k])), indexed("lblYear", k));
        lblMonth[k] = named(new QLabel(QLatin1String(monthCaptions[k])), indexed("lblMonth", k));
        txtYear[k] = named(new QLineEdit, indexed("txtYear", k));
        txtMonth[k] = named(new QLineEdit, indexed("txtMonth", k));
        txtYear[k]->installEventFilter(this);
        txtMonth[k]->installEventFilter(this);
        timeGrid->addWidget(lblYear[k], 1 + 2 * k, 0);
        timeGrid->addWidget(txtYear[k], 1 + 2 * k, 1);
        timeGrid->addWidget(lblMonth[k], 2 + 2 * k, 0);
        timeGrid->addWidget(txtMonth[k], 2 + 2 * k, 1);
    }
    timeGrid->addWidget(
        named(new QLabel(QStringLiteral("Ticks:")), QStringLiteral("lblTimeTicks")), 0, 2);
    timeGrid->addWidget(cboTimeTicks, 0, 3);
    timeGrid->addWidget(lblTickNum, 1, 2);
    timeGrid->addWidget(txtTimeTicks, 1, 3);
    timeGrid->setRowStretch(5, 1);
    txtTimeTicks->installEventFilter(this);
    connect(cboTime, &QComboBox::currentIndexChanged, this, &frmEditPlot::cboTime_Click);
    connect(cboTimeTicks, &QComboBox::currentIndexChanged, this, &frmEditPlot::cboTimeTicks_Click);
    cmdTab->addTab(time, QStringLiteral("&Time Axis"));

    auto* scatter = new QWidget;
    auto* scatterLayout = new QHBoxLayout(scatter);
    scatterLayout->addWidget(axisFrame(2, QStringLiteral("Scatter Plot X Axis")));
    scatterLayout->addStretch();
    cmdTab->addTab(scatter, QStringLiteral("&Scatter Plot X Axis"));
    connect(cmdTab, &QTabWidget::currentChanged, this, &frmEditPlot::cmdTab_Click);

    chkSaveAsDefault
        = named(new QCheckBox(QStringLiteral("Use these settings for all new analyses")),
            QStringLiteral("chkSaveAsDefault"));
    // clicked, unlike toggled, is not sent by setChecked, so Activate ticking the box does not run
    // the handler.
    connect(chkSaveAsDefault, &QCheckBox::clicked, this, &frmEditPlot::chkSaveAsDefault_Click);
    top->addWidget(chkSaveAsDefault);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK = named(new QPushButton(QStringLiteral("OK")), QStringLiteral("cmdOK"));
    cmdCancel = named(new QPushButton(QStringLiteral("Cancel")), QStringLiteral("cmdCancel"));
    cmdApply = named(new QPushButton(QStringLiteral("&Apply")), QStringLiteral("cmdApply"));
    cmdHelp = named(new QPushButton(QStringLiteral("&Help")), QStringLiteral("cmdHelp"));
    for (QPushButton* button : {cmdOK, cmdCancel, cmdApply, cmdHelp}) {
        button->setAutoDefault(false); // the dialog has no default button
        buttons->addWidget(button);
    }
    top->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmEditPlot::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmEditPlot::cmdCancel_Click);
    connect(cmdApply, &QPushButton::clicked, this, &frmEditPlot::cmdApply_Pressed);
    connect(cmdHelp, &QPushButton::clicked, this, &frmEditPlot::cmdHelp_Click);
}

// ---- showing and reading -----------------------------------------------------------------

void frmEditPlot::setIndex(QComboBox* combo, int index)
{
    // Setting a list index runs its click handling even when it does not
    // change, as the mode rules expect.
    if (combo->currentIndex() == index)
        emit combo->currentIndexChanged(index);
    else
        combo->setCurrentIndex(index);
}

// The first matching item wins, which matters because the list can hold the same unit twice when
// both axes share it.
int frmEditPlot::UnitItem(int i, const QString& units) const
{
    for (int k = 0; k < cboUnits[i]->count(); ++k)
        if (cboUnits[i]->itemText(k).compare(units.trimmed(), Qt::CaseInsensitive) == 0)
            return k;
    return -1;
}

void frmEditPlot::ShowAxisSettings(int i, const PlotAxis& axis)
{
    // Units with no matching item give -1, a list with no choice, which ReadAxisSettings reads
    // back as an empty unit.
    cboUnits[i]->setCurrentIndex(UnitItem(i, axis.Units));
    // A stored mode outside the list shows as no item; the mode handlers return on -1, so the
    // manual box keeps the visibility it had.
    setIndex(cboMin[i], axis.Min >= 0 && axis.Min < 4 ? axis.Min : -1);
    txtMin[i]->setText(localeText(axis.ManualMinVal));
    // Max is stored one above its list index: Max 3, Manual, is item 2.
    setIndex(cboMax[i], axis.Max >= 1 && axis.Max < 4 ? axis.Max - 1 : -1);
    txtMax[i]->setText(localeText(axis.ManualMaxVal));
    setIndex(cboTicks[i], axis.Ticks >= 0 && axis.Ticks < 2 ? axis.Ticks : -1);
    txtTicks[i]->setText(localeText(axis.ManualTicksVal));
}

void frmEditPlot::ShowSettings(const PlotInfo& info)
{
    ShowAxisSettings(0, info.LeftAxis);
    ShowAxisSettings(1, info.RightAxis);
    ShowAxisSettings(2, info.ScatterXAxis);
    const TimeAxis& t = info.TimeAxis;
    // TimeEntry is stored one above its item, as Max is: TimeEntry 3 is item 2, Manual.
    setIndex(cboTime, t.TimeEntry >= 1 && t.TimeEntry < 4 ? t.TimeEntry - 1 : -1);
    // Years and months show as plain integers, not through localeText.
    txtYear[0]->setText(QString::number(t.TimeYearStart));
    txtMonth[0]->setText(QString::number(t.TimeMonthStart));
    txtYear[1]->setText(QString::number(t.TimeYearEnd));
    txtMonth[1]->setText(QString::number(t.TimeMonthEnd));
    setIndex(cboTimeTicks, t.TimeTicks >= 0 && t.TimeTicks < 2 ? t.TimeTicks : -1);
    txtTimeTicks->setText(localeText(t.ManualTimeTicksVal));
}

void frmEditPlot::ReadAxisSettings(int i, PlotAxis& axis)
{
    // A list with no chosen item reads back as an empty unit, not as the list's text.
    axis.Units = cboUnits[i]->currentIndex() >= 0 ? cboUnits[i]->currentText() : QString();
    // A list with no item stores -1 here; Max and TimeEntry then store 0.
    axis.Min = cboMin[i]->currentIndex();
    // A box that does not read as a number leaves the value of the record being read into.
    if (const auto value = localeNumber(txtMin[i]->text()))
        axis.ManualMinVal = *value;
    axis.Max = cboMax[i]->currentIndex() + 1;
    if (const auto value = localeNumber(txtMax[i]->text()))
        axis.ManualMaxVal = *value;
    axis.Ticks = cboTicks[i]->currentIndex();
    // A count outside the box's check keeps the value it had, as on the time
    // axis: a document holds no tick count beyond 32767.
    if (const auto value = localeNumber(txtTicks[i]->text()); value && roundsInto(*value, 1, 32767))
        axis.ManualTicksVal = *value;
}

void frmEditPlot::ReadSettings(PlotInfo& info)
{
    ReadAxisSettings(0, info.LeftAxis);
    ReadAxisSettings(1, info.RightAxis);
    ReadAxisSettings(2, info.ScatterXAxis);
    TimeAxis& t = info.TimeAxis;
    t.TimeEntry = cboTime->currentIndex() + 1;
    // Years, months and tick counts outside their ranges are refused when the
    // box is left; here they keep the value they had, as a non-number does.
    auto whole = [](const QString& text, double low, double high) -> std::optional<qint16> {
        const auto value = localeNumber(text);
        if (!value || !roundsInto(*value, low, high))
            return std::nullopt;
        // The range is checked before the cast, so the 16-bit value is the rounded number itself.
        return toInt16(*value);
    };
    if (const auto v = whole(txtYear[0]->text(), 1000, 9999))
        t.TimeYearStart = *v;
    if (const auto v = whole(txtMonth[0]->text(), 1, 12))
        t.TimeMonthStart = *v;
    if (const auto v = whole(txtYear[1]->text(), 1000, 9999))
        t.TimeYearEnd = *v;
    if (const auto v = whole(txtMonth[1]->text(), 1, 12))
        t.TimeMonthEnd = *v;
    t.TimeTicks = cboTimeTicks->currentIndex();
    if (const auto v = whole(txtTimeTicks->text(), 1, 32767))
        t.ManualTimeTicksVal = *v;
    // An end before the start is swapped, year and month together: start 2020/3 and end 2019/7
    // become 2019/7 to 2020/3. The swapped record is shown so the boxes match; this also runs when
    // SettingsChanged reads into its working copy.
    if (t.TimeYearStart > t.TimeYearEnd
        || (t.TimeYearStart == t.TimeYearEnd && t.TimeMonthStart > t.TimeMonthEnd)) {
        std::swap(t.TimeYearStart, t.TimeYearEnd);
        std::swap(t.TimeMonthStart, t.TimeMonthEnd);
        ShowSettings(info);
    }
}

bool frmEditPlot::SettingsChanged(const PlotInfo& reference)
{
    // Reading into a copy of the reference keeps the fields the dialog does not edit equal to the
    // reference's, so only edited fields can differ.
    PlotInfo working = reference;
    ReadSettings(working);
    // A unit shows as the list's item of that name, blanks and case aside, or
    // as no item, and reads back as that item's text: the reference's units
    // are taken the same way, so that units the user left alone (" " of a
    // plot read from a study, one the list lacks) are no change.
    PlotInfo shown = reference;
    PlotAxis* axes[3] = {&shown.LeftAxis, &shown.RightAxis, &shown.ScatterXAxis};
    for (int i = 0; i < 3; ++i) {
        const int item = UnitItem(i, axes[i]->Units);
        // A unit with no item becomes empty, as ReadAxisSettings reads a list with no item.
        axes[i]->Units = item >= 0 ? cboUnits[i]->itemText(item) : QString();
    }
    return !TimeSeriesBase::PlotSettingsEqual(working, shown);
}

void frmEditPlot::RestoreOpeningSettings()
{
    // Only the controls change; the cmdApply_Click that follows in UnloadRules reads Settings from
    // them.
    ShowSettings(OpeningSettings);
}

// ---- mode handling -----------------------------------------------------------------------

void frmEditPlot::cboLimit_Click(QComboBox* combo, QLineEdit* box, int fixedIndex, int manualIndex)
{
    // -1, a list with no item, leaves the value box as it is.
    const int index = combo->currentIndex();
    if (index < 0)
        return;
    if (index == fixedIndex) {
        Prompt::show({QStringLiteral("Unimplemented Feature"),
            QStringLiteral("Sorry, the Fixed option is not yet available. Manual will be "
                           "substituted for your selection."),
            Prompt::Icon::Information, Prompt::Buttons::Ok});
        combo->setCurrentIndex(manualIndex);
        return;
    }
    // Only Manual shows the value box; Zero and Fit Data hide it.
    box->setVisible(index == manualIndex);
}

void frmEditPlot::cboTime_Click()
{
    const int index = cboTime->currentIndex();
    if (index < 0)
        return;
    if (index == 0) {
        Prompt::show({QStringLiteral("Unimplemented Feature"),
            QStringLiteral("Sorry, the Fixed option is not yet available. Manual will be "
                           "substituted for your selection."),
            Prompt::Icon::Information, Prompt::Buttons::Ok});
        cboTime->setCurrentIndex(2);
        return;
    }
    // The year and month rows show only for Manual (index 2); Fit Data (index 1) hides them.
    for (QWidget* w : {static_cast<QWidget*>(lblYear[0]), static_cast<QWidget*>(lblYear[1]),
             static_cast<QWidget*>(lblMonth[0]), static_cast<QWidget*>(lblMonth[1]),
             static_cast<QWidget*>(txtYear[0]), static_cast<QWidget*>(txtYear[1]),
             static_cast<QWidget*>(txtMonth[0]), static_cast<QWidget*>(txtMonth[1])})
        w->setVisible(index == 2);
}

void frmEditPlot::cboTimeTicks_Click()
{
    const int index = cboTimeTicks->currentIndex();
    if (index < 0)
        return;
    // Manual is index 1; Auto hides both the label and the box.
    lblTickNum->setVisible(index == 1);
    txtTimeTicks->setVisible(index == 1);
}

void frmEditPlot::cmdTab_Click(int page)
{
    // The pages in their order: Vertical Axes, Time Axis, Scatter Plot X Axis.
    static constexpr HelpTopic pageTopics[] = {
        HelpTopic::PlotOptionsVertical, HelpTopic::PlotOptionsTime, HelpTopic::PlotOptionsScatter};
    // A page outside the table, such as -1 from a tab widget with no pages, falls back to the
    // dialog's own topic.
    m_helpTopic = page >= 0 && page < int(std::size(pageTopics)) ? pageTopics[page]
                                                                 : HelpTopic::PlotOptions;
    HelpService::setContext(this, m_helpTopic);
}

void frmEditPlot::Activate(int tag)
{
    // Bit page of tag enables that page; a disabled page is skipped by CheckEveryBox.
    for (int page = 0; page < cmdTab->count(); ++page)
        cmdTab->setTabEnabled(page, (tag >> page) & 1);
    // For tag 0x305 the low byte 0x05 enables pages 0 and 2, and 0x300 / 256 - 1 = 2 shows page 2;
    // a tag with no high part gives -1 and leaves the page as it is.
    const int shown = (tag & ~0xFF) / 256 - 1;
    if (shown >= 0 && shown < cmdTab->count() && shown != cmdTab->currentIndex())
        cmdTab->setCurrentIndex(shown);
    // With SetDefaults the box is ticked here, and chkSaveAsDefault_Click ticks it again whenever
    // the user clears it.
    if (SetDefaults)
        chkSaveAsDefault->setChecked(true);
}

void frmEditPlot::chkSaveAsDefault_Click()
{
    // Without SetDefaults the box toggles freely.
    if (!chkSaveAsDefault->isChecked() && SetDefaults)
        chkSaveAsDefault->setChecked(true);
}

// ---- numeric checks ----------------------------------------------------------------------

QString frmEditPlot::Refusal(const QLineEdit* box) const
{
    // The kind of box comes from its name's prefix, except the time tick box, whose name has no
    // index; a box of any other name is never refused. Min and max need only a number, with no
    // range.
    const std::optional<double> value = localeNumber(box->text());
    QString text;
    const QString name = box->objectName();
    if (name.startsWith(QLatin1String("txtMin_"))) {
        if (!value)
            text = QStringLiteral("A numeric value is required for the axis Minimum.");
    } else if (name.startsWith(QLatin1String("txtMax_"))) {
        if (!value)
            text = QStringLiteral("A numeric value is required for the axis maximum.");
    } else if (name.startsWith(QLatin1String("txtTicks_")) || box == txtTimeTicks) {
        // A count is judged after rounding: 0.4 is refused, 0.6 taken as 1.
        if (!value)
            text = QStringLiteral("A numeric value is required for the axis tick count.");
        else if (!roundsInto(*value, 1, 32767))
            text = QStringLiteral(
                "A tick count from 1 to 32767 is required for the axis tick count.");
    } else if (name.startsWith(QLatin1String("txtMonth_"))) {
        if (!value)
            text = QStringLiteral("A numeric value is required for the Month.");
        else if (!roundsInto(*value, 1, 12))
            text = QStringLiteral("A value from 1 to 12 is required for the Month.");
    } else if (name.startsWith(QLatin1String("txtYear_"))) {
        if (!value)
            text = QStringLiteral("A numeric value is required for the Year.");
        else if (!roundsInto(*value, 1000, 9999))
            text = QStringLiteral("A value from 1000 to 9999 is required for the Year.");
    }
    return text;
}

bool frmEditPlot::CheckBox(QLineEdit* box)
{
    const QString text = Refusal(box);
    if (text.isEmpty())
        return true;
    // The focus goes back to the box, so leaving it again runs the check again.
    Prompt::show({MainTravenor::ApplicationTitle, text, Prompt::Icon::None, Prompt::Buttons::Ok});
    box->setFocus();
    return false;
}

bool frmEditPlot::eventFilter(QObject* watched, QEvent* event)
{
    // A box is checked as it is left; one left for Apply is checked by Apply,
    // which then applies only what passed. The keys going to another window
    // (the box that tells of a refusal, a menu) leave no box: the check's own
    // message would otherwise check the box again, a second message over it.
    const auto leaves = [event] {
        // The cast holds because the type test before the call to leaves has already found a
        // FocusOut.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
    };
    // Only a box the user can see is checked, and only while the dialog is shown, so a manual box
    // hidden by its mode is never refused.
    if (event->type() == QEvent::FocusOut && isVisible() && leaves())
        if (auto* box = qobject_cast<QLineEdit*>(watched); box && box->isVisible()) {
            // The box is remembered, not checked, so cmdApply_Pressed checks it once before
            // applying.
            if (QApplication::focusWidget() == cmdApply)
                leftForApply = box;
            else
                CheckBox(box);
        }
    return QDialog::eventFilter(watched, event);
}

bool frmEditPlot::CheckEveryBox()
{
    // Disabled pages are skipped, and on each enabled page so are the boxes hidden by their mode.
    for (int page = 0; page < cmdTab->count(); ++page) {
        if (!cmdTab->isTabEnabled(page))
            continue;
        QWidget* shown = cmdTab->widget(page);
        for (QLineEdit* box : shown->findChildren<QLineEdit*>()) {
            // isVisibleTo asks about visibility within the page, so boxes on pages not currently
            // shown still count.
            if (!box->isVisibleTo(shown) || Refusal(box).isEmpty())
                continue;
            // The page comes up before CheckBox, so the focus it gives back lands on a box the
            // user can see.
            cmdTab->setCurrentIndex(page);
            return CheckBox(box);
        }
    }
    return true;
}

// ---- buttons and closing -----------------------------------------------------------------

void frmEditPlot::cmdApply_Pressed()
{
    // A click has taken the keys from the box the user typed in; Alt+A leaves
    // them there. Either way that box is checked first, as leaving it would.
    QLineEdit* box = leftForApply;
    // Cleared at once, so a box remembered for this press is not checked on a later one; the
    // QPointer also becomes null if the box is deleted.
    leftForApply = nullptr;
    if (box == nullptr)
        box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // The box must belong to this dialog and be shown; a refused box stops the Apply here.
    if (box && box->window() == this && box->isVisible() && !CheckBox(box))
        return;
    cmdApply_Click();
}

void frmEditPlot::cmdApply_Click()
{
    // Set before the window is asked, so UnloadRules asks about keeping the last Apply even when
    // the window refused it.
    Applied = true;
    MousePointer::setHourglass();
    // Reading into Settings itself keeps the window's values in the fields the dialog does not
    // edit.
    ReadSettings(Settings);
    if (CallingForm) {
        // A refusal or failure is tried once more with the units at opening, shown in the controls
        // first; the second result is not tested, and LastApplied takes these settings either way.
        if (!applyToWindow()) {
            Settings.LeftAxis.Units = OpeningSettings.LeftAxis.Units;
            Settings.RightAxis.Units = OpeningSettings.RightAxis.Units;
            Settings.ScatterXAxis.Units = OpeningSettings.ScatterXAxis.Units;
            ShowSettings(Settings);
            applyToWindow();
        }
    }
    LastApplied = Settings;
    // With the box ticked, each Apply also saves the settings as the defaults under "TimeSeries".
    if (chkSaveAsDefault->isChecked())
        TimeSeriesBase::SaveDefaultAxesToIni(Settings, QStringLiteral("TimeSeries"));
    MousePointer::setDefault();
}

bool frmEditPlot::applyToWindow()
{
    try {
        // cmdApply_Click calls this only when CallingForm is set.
        return CallingForm(Settings);
    } catch (const std::exception& failure) {
        // A window that failed part way has not taken the settings: it counts
        // as a refusal, and the user hears what went wrong.
        MousePointer::setDefault();
        Prompt::show({QStringLiteral("Edit Plot"),
            QStringLiteral("The plot could not be redrawn with these settings: ")
                + QString::fromUtf8(failure.what()),
            Prompt::Icon::Exclamation, Prompt::Buttons::Ok});
        MousePointer::setHourglass();
        return false;
    }
}

void frmEditPlot::cmdOK_Click()
{
    // OKPressed makes UnloadRules apply what changed instead of asking the user.
    OKPressed = true;
    if (UnloadRules())
        QDialog::accept();
}

void frmEditPlot::cmdCancel_Click()
{
    // Cancel goes through reject, so it runs the same unload rules as closing the window.
    reject();
}

void frmEditPlot::cmdHelp_Click()
{
    HelpService::showTopic(m_helpTopic);
}

void frmEditPlot::reject()
{
    if (UnloadRules())
        QDialog::reject();
}

void frmEditPlot::closeEvent(QCloseEvent* event)
{
    // The close is ignored here and left to reject, which closes only when the unload rules allow.
    event->ignore();
    reject();
}

bool frmEditPlot::UnloadRules()
{
    // OK applies what changed since the last Apply and always closes; otherwise a change since
    // opening asks Yes (check and apply), No (perhaps undo an earlier Apply) or Cancel (stay
    // open).
    if (OKPressed) {
        // OK applies what differs from the settings last applied, so an OK
        // after an Apply with nothing changed since applies nothing.
        if (SettingsChanged(LastApplied))
            cmdApply_Click();
        else if (chkSaveAsDefault->isChecked())
            TimeSeriesBase::SaveDefaultAxesToIni(LastApplied, QStringLiteral("TimeSeries"));
    } else if (SettingsChanged(OpeningSettings)) {
        const Prompt::Answer answer = Prompt::show({QStringLiteral("Edit Plot"),
            QStringLiteral("The plot settings have changed.  Do you want to save your changes?"),
            Prompt::Icon::Question, Prompt::Buttons::YesNoCancel});
        if (answer == Prompt::Cancel)
            return false;
        if (answer == Prompt::Yes) {
            // Saved as Apply saves: a value a box refuses is told, and the
            // dialog stays with the keys in that box, where the plot would be
            // drawn again with the value it had.
            if (!CheckEveryBox())
                return false;
            cmdApply_Click();
        } else if (Applied) {
            const Prompt::Answer keep = Prompt::show({QStringLiteral("Edit Plot"),
                QStringLiteral("Do you wish to leave your plot with the current settings (from "
                               "the last Apply)?"),
                Prompt::Icon::Question, Prompt::Buttons::YesNo});
            if (keep == Prompt::No) {
                // Showing the opening settings and applying them hands them back to the window;
                // with the box ticked this also saves them as the defaults.
                RestoreOpeningSettings();
                cmdApply_Click();
            }
        }
    }
    // The window's callback is dropped, so nothing is handed to the window after the dialog
    // closes.
    CallingForm = nullptr;
    return true;
}
