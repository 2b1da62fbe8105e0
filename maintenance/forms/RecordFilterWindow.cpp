// RecordFilterWindow: the filter panel of the block-delete and export windows.
#include "maintenance/forms/RecordFilterWindow.h"

#include "analysis/forms/TravenorDBLists.h"
#include "app/INISettings.h"
#include "app/StoredDate.h"
#include "app/TypedDate.h"
#include "app/forms/ControlManipulation.h"
#include "app/forms/HelpService.h"
#include "app/forms/Twips.h"
#include "import/DateParser.h"
#include "maintenance/forms/TwipsLayout.h"
#include "platform/Prompt.h"
#include "studydb/clsDBWrapper.h"
#include "studydb/forms/NameListWidget.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

constexpr double OpenFrameHeight = 1695;
constexpr double ClosedFrameHeight = 550;
constexpr double DesignFrameWidth = 6255;

[[nodiscard]] QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

[[nodiscard]] QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

[[nodiscard]] QDate dateOf(const QLineEdit* box)
{
    return TypedDate::Read(box->text(), ParseLabData::CenturyLimit());
}

// The selected items' IDs.
[[nodiscard]] QList<qint32> selectedIDs(const QListWidget* list)
{
    QList<qint32> ids;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            ids << list->item(i)->data(Qt::UserRole).toInt();
    return ids;
}

} // namespace

RecordFilterWindow::RecordFilterWindow(
    Kind kind, const QString& section, HelpTopic helpContext, QWidget* parent)
    : QDialog(parent), section(section)
{
    HelpService::setContext(this, helpContext);
    const bool del = kind == Kind::BlockDelete;

    fraDate = new QGroupBox(QStringLiteral("Da&te Filter"), this);
    fraDate->setObjectName(QStringLiteral("fraDate"));
    lblStart = label(
        fraDate, "lblStart", del ? QStringLiteral("Start:") : QStringLiteral("Start Date:"));
    txtStartDate = new QLineEdit(fraDate);
    txtStartDate->setObjectName(QStringLiteral("txtStartDate"));
    lblEnd = label(fraDate, "lblEnd", del ? QStringLiteral("End:") : QStringLiteral("End Date:"));
    txtEndDate = new QLineEdit(fraDate);
    txtEndDate->setObjectName(QStringLiteral("txtEndDate"));
    if (del) {
        TwipsLayout::place(fraDate, 120, 60, 6255, 855);
        TwipsLayout::place(lblStart, 60, 300, 555, 195);
        TwipsLayout::place(txtStartDate, 720, 240, 1335, 285);
        TwipsLayout::place(lblEnd, 3840, 300, 555, 195);
        TwipsLayout::place(txtEndDate, 4440, 240, 1335, 285);
        TwipsLayout::place(label(fraDate, "lblDate1", TypedDate::OrderName()), 660, 540, 1275, 255);
        TwipsLayout::place(
            label(fraDate, "lblDate2", TypedDate::OrderName()), 4440, 540, 1275, 255);
    } else {
        TwipsLayout::place(fraDate, 120, 60, 3075, 1095);
        TwipsLayout::place(lblStart, 60, 300, 975, 195);
        TwipsLayout::place(txtStartDate, 1200, 300, 1515, 285);
        TwipsLayout::place(lblEnd, 60, 660, 975, 195);
        TwipsLayout::place(txtEndDate, 1200, 660, 1515, 285);
        // The frame has no room for the order's labels beside its boxes: an
        // empty box shows the order it reads in place of the date.
        for (QLineEdit* box : {txtStartDate, txtEndDate})
            box->setPlaceholderText(TypedDate::OrderName());
    }
    TwipsLayout::captionOnTopLine(fraDate);
    const double conTop = del ? 960 : 1200;
    const double noneTop = del ? 1080 : 1020;

    auto makeFrame = [&](bool drugs, double top) {
        auto* frame = new QGroupBox(
            drugs ? QStringLiteral("Drug Filter") : QStringLiteral("Adverse Event Filter"), this);
        frame->setObjectName(drugs ? QStringLiteral("fraWell") : QStringLiteral("fraCon"));
        TwipsLayout::place(frame, 120, top, 6255, OpenFrameHeight);
        TwipsLayout::captionOnTopLine(frame);
        const QString name = drugs ? QStringLiteral("optWell") : QStringLiteral("optCon");
        auto* group = new QButtonGroup(this);
        group->setObjectName(name);
        // Each button has an Alt letter of its own, in both windows of the panel.
        auto* all = new QRadioButton(
            drugs ? QStringLiteral("All Dr&ugs") : QStringLiteral("All Adverse &Events"), frame);
        all->setObjectName(name + QLatin1Char('0'));
        auto* some = new QRadioButton(
            drugs ? QStringLiteral("Select D&rugs") : QStringLiteral("&Select Adverse Events"),
            frame);
        some->setObjectName(name + QLatin1Char('1'));
        TwipsLayout::place(all, 180, 210, 2900, 255);
        TwipsLayout::place(some, 3180, 210, 2900, 255);
        group->addButton(all, 0);
        group->addButton(some, 1);
        // Until the user has chosen, the delete window selects nothing (its
        // count says so) and the export takes every name: an export of
        // nothing would be no export at all.
        (del ? some : all)->setChecked(true);
        auto* list = new NameListWidget(frame);
        list->setObjectName(drugs ? QStringLiteral("lstWell") : QStringLiteral("lstCon"));
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        TwipsLayout::place(list, 120, 480, 5175, 1080);
        auto* allButton = button(frame, drugs ? "cmdWellAll" : "cmdConAll",
            drugs ? QStringLiteral("A&ll") : QStringLiteral("&All"));
        auto* noneButton = button(frame, drugs ? "cmdWellNone" : "cmdConNone",
            drugs ? QStringLiteral("N&one") : QStringLiteral("&None"));
        TwipsLayout::place(allButton, 5400, 600, 735, 345);
        TwipsLayout::place(noneButton, 5400, noneTop, 735, 345);
        connect(allButton, &QPushButton::clicked, this, [this, list] {
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setSelected(true);
            filterChanged();
        });
        connect(noneButton, &QPushButton::clicked, this, [this, list] {
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setSelected(false);
            filterChanged();
        });
        connect(list, &QListWidget::itemSelectionChanged, this, [this] { filterChanged(); });
        if (drugs) {
            fraWell = frame, optWell = group, lstWell = list;
            cmdWellAll = allButton, cmdWellNone = noneButton;
        } else {
            fraCon = frame, optCon = group, lstCon = list;
            cmdConAll = allButton, cmdConNone = noneButton;
        }
    };
    makeFrame(false, conTop);
    makeFrame(true, conTop + OpenFrameHeight + 45);
    connect(optCon, &QButtonGroup::idClicked, this, &RecordFilterWindow::optCon_Click);
    connect(optWell, &QButtonGroup::idClicked, this, &RecordFilterWindow::optWell_Click);

    cmdHelp = button(this, "cmdHelp", QStringLiteral("&Help"));
    connect(cmdHelp, &QPushButton::clicked, this,
        [this] { HelpService::showTopic(HelpService::contextOf(this)); });

    for (QLineEdit* box : {txtStartDate, txtEndDate}) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this] { filterChanged(); });
        // The window keeps its dates itself, in the fixed form (restoreDates).
        box->setProperty("Tag", QStringLiteral("NoSave"));
    }
}

void RecordFilterWindow::setButtonRow(const QList<QWidget*>& row, const QList<QWidget*>& followers)
{
    buttonRow = row;
    rowFollowers = followers;
    // The panel's width is the least the window takes.
    designWidth = Twips::fromPixelsX(width());
    setMinimumWidth(width());
    const QRectF ref = TwipsLayout::of(row.first());
    bottomMargin = Twips::fromPixelsY(height()) - ref.top();

    // The saved position: left and top only, kept on the screen.
    QVariantList values;
    INISettings::ReadINISetting(section, QStringLiteral("Position"), QStringLiteral("540,735"),
        QString(), values, 2, INISettings::TypeWindowRect);
    move(
        Twips::toPixelsX(values.value(0).toDouble()), Twips::toPixelsY(values.value(1).toDouble()));
}

void RecordFilterWindow::setMyDB(clsDBWrapper* wrapper)
{
    myDB = wrapper;
    clsDB32API* db = wrapper ? wrapper->clsMyDB() : nullptr;
    const QSignalBlocker blockCon(lstCon);
    const QSignalBlocker blockWell(lstWell);
    TravenorDB::FillListFromTable(lstCon, db, QStringLiteral("AE"), false);
    TravenorDB::FillListFromTable(lstWell, db, QStringLiteral("Drug"), false);
    ControlManipulation::SaveRestoreControls(this, section, true);
    restoreDates();
    if (optCon->checkedId() < 0)
        optCon->button(1)->setChecked(true);
    if (optWell->checkedId() < 0)
        optWell->button(1)->setChecked(true);
    layOutOption(false, optCon->checkedId());
    layOutOption(true, optWell->checkedId());
    optionLaidOut();
}

void RecordFilterWindow::restoreDates()
{
    for (QLineEdit* box : {txtStartDate, txtEndDate}) {
        const QVariant stored = INISettings::ReadINIValue(
            section, box->objectName(), QString(), INISettings::TypeWholeText);
        // A refused date an earlier version kept comes back as no date.
        const QDate date = StoredDate::Read(stored.toString(), ParseLabData::CenturyLimit());
        box->setText(TypedDate::ShortText(date));
        acceptedDates[box] = box->text();
    }
}

void RecordFilterWindow::saveDates() const
{
    for (const QLineEdit* box : {txtStartDate, txtEndDate})
        INISettings::SaveINISetting(section, box->objectName(), StoredDate::Text(dateOf(box)));
}

void RecordFilterWindow::optCon_Click(int index)
{
    layOutOption(false, index);
    optionLaidOut();
}

void RecordFilterWindow::optWell_Click(int index)
{
    layOutOption(true, index);
    optionLaidOut();
}

void RecordFilterWindow::layOutOption(bool drugs, int index)
{
    const bool open = index == 1;
    (drugs ? wellOpen : conOpen) = open;
    for (QWidget* w : drugs ? QList<QWidget*> {lstWell, cmdWellAll, cmdWellNone}
                            : QList<QWidget*> {lstCon, cmdConAll, cmdConNone}) {
        w->setVisible(open);
        w->setEnabled(open);
    }
    if (!buttonRow.isEmpty()) {
        // The window takes the height the panel needs, and cannot be made
        // smaller than that.
        const double clientHeight = TwipsLayout::of(fraCon).top() + frameHeight(conOpen) + 45
            + frameHeight(wellOpen) + 105 + bottomMargin;
        setProperty("twipsHeight", clientHeight);
        setMinimumHeight(Twips::toPixelsY(clientHeight));
        resize(width(), Twips::toPixelsY(clientHeight));
    }
    arrange();
}

double RecordFilterWindow::frameHeight(bool open)
{
    return open ? OpenFrameHeight : ClosedFrameHeight;
}

void RecordFilterWindow::arrange()
{
    // What the window has beyond the panel's needs: the open lists share the
    // height, and both frames and their lists take the width.
    const double needed = property("twipsHeight").toDouble();
    // Counted in whole pixels, so that the rounding of the needed height to
    // the screen gives no list a few twips more than the others.
    const double spareHeight = buttonRow.isEmpty() || needed <= 0
        ? 0
        : qMax(0.0, Twips::fromPixelsY(height() - Twips::toPixelsY(needed)));
    const double spareWidth = qMax(0.0, Twips::fromPixelsX(width()) - designWidth);
    const int open = int(conOpen) + int(wellOpen);
    const double share = open > 0 ? spareHeight / open : 0;
    double top = TwipsLayout::of(fraCon).top();
    for (const bool drugs : {false, true}) {
        const bool isOpen = drugs ? wellOpen : conOpen;
        const double grow = isOpen ? share : 0;
        QRectF frame = TwipsLayout::of(drugs ? fraWell : fraCon);
        frame.setTop(top);
        frame.setSize({DesignFrameWidth + spareWidth, frameHeight(isOpen) + grow});
        TwipsLayout::place(drugs ? fraWell : fraCon, frame);
        TwipsLayout::place(drugs ? lstWell : lstCon, 120, 480, 5175 + spareWidth, 1080 + grow);
        for (QPushButton* b : drugs ? QList<QPushButton*> {cmdWellAll, cmdWellNone}
                                    : QList<QPushButton*> {cmdConAll, cmdConNone}) {
            QRectF r = TwipsLayout::of(b);
            r.moveLeft(5400 + spareWidth);
            TwipsLayout::place(b, r);
        }
        top = frame.bottom() + 45;
    }
    if (buttonRow.isEmpty())
        return;
    const QRectF well = TwipsLayout::of(fraWell);
    const double rowTop = well.top() + well.height() + 105;
    const double shift = rowTop - TwipsLayout::of(buttonRow.first()).top();
    for (QWidget* w : buttonRow + rowFollowers) {
        QRectF r = TwipsLayout::of(w);
        r.moveTop(r.top() + shift);
        TwipsLayout::place(w, r);
    }
}

RecordFilter RecordFilterWindow::currentFilter() const
{
    RecordFilter filter;
    filter.startDate = dateOf(txtStartDate);
    filter.endDate = dateOf(txtEndDate);
    if (optCon->checkedId() == 1)
        filter.adverseEventIDs = selectedIDs(lstCon);
    if (optWell->checkedId() == 1)
        filter.drugIDs = selectedIDs(lstWell);
    return filter;
}

bool RecordFilterWindow::refused(const QLineEdit* box)
{
    return !box->text().isEmpty() && !dateOf(box).isValid();
}

bool RecordFilterWindow::holdsRefusedDate() const
{
    return refused(txtStartDate) || refused(txtEndDate);
}

bool RecordFilterWindow::checkedFilter(RecordFilter& filter)
{
    if (!ValidateDateBox(txtStartDate) || !ValidateDateBox(txtEndDate))
        return false;
    filter = currentFilter();
    return true;
}

bool RecordFilterWindow::ValidateDateBox(QLineEdit* box)
{
    // A check made now stands for the one still to come from leaving the box
    // (the click on Delete or Export that left it checks it at once), so a
    // refused date is told once.
    if (leftBox == box)
        leftBox = nullptr;
    if (box->text().isEmpty())
        return true;
    const QDate date = dateOf(box);
    if (!date.isValid()) {
        // The message waits for its OK in an event loop of its own, where a
        // window already closed may be deleted: nothing of it is touched then.
        const QPointer<QLineEdit> stillThere(box);
        validating = true;
        Prompt::exclamation(QApplication::applicationName(),
            QStringLiteral("Date format is invalid.  Please enter a valid date or leave the field "
                           "blank.\r\n")
                + TypedDate::HowToType());
        if (!stillThere)
            return false;
        validating = false;
        box->setFocus();
        box->selectAll();
        return false;
    }
    const QString shown = TypedDate::ShortText(date);
    if (box->text() != shown)
        box->setText(shown);
    acceptedDates[box] = shown;
    return true;
}

QStringList RecordFilterWindow::consideredNames(bool drugs) const
{
    const QListWidget* list = drugs ? lstWell : lstCon;
    const bool all = (drugs ? optWell : optCon)->checkedId() == 0;
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        if (all || list->item(i)->isSelected())
            names << list->item(i)->text();
    return names;
}

bool RecordFilterWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a date box checks it, unless the focus went to another window
    // (the message itself, or the user switching programs) or to the button
    // that closes this one: its press takes the focus, and a message shown
    // then would stop the click that follows.
    if (event->type() == QEvent::FocusOut && !validating
        && (watched == txtStartDate || watched == txtEndDate)) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const bool leaving = leaveButton && QApplication::focusWidget() == leaveButton;
        if (!leaving && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            auto* box = static_cast<QLineEdit*>(watched);
            leftBox = box;
            // The check comes once the focus has settled. The click that
            // left the box may have closed the window (Cancel, Close): a
            // closed window checks nothing, and one deleted drops the call.
            QTimer::singleShot(0, box, [this, box] {
                if (leftBox == box && isVisible())
                    ValidateDateBox(box);
            });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RecordFilterWindow::savePosition()
{
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        return;
    INISettings::SaveINISetting(section, QStringLiteral("Position"),
        QString::number(float(Twips::fromPixelsX(x()))) + QLatin1Char(',')
            + QString::number(float(Twips::fromPixelsY(y()))));
}

void RecordFilterWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    arrange();
    // Only the vertical direction is brought back onto the screen.
    const double screen = Twips::screenHeight();
    const double top = Twips::fromPixelsY(y());
    const double h = Twips::fromPixelsY(frameGeometry().height());
    if (isVisible() && top + h > screen)
        move(x(), Twips::toPixelsY(qMax(0.0, screen - h)));
    if (isVisible())
        savePosition();
}

void RecordFilterWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const double screen = Twips::screenHeight();
    const double h = Twips::fromPixelsY(frameGeometry().height());
    if (Twips::fromPixelsY(y()) + h > screen)
        move(x(), Twips::toPixelsY(qMax(0.0, screen - h)));
}

void RecordFilterWindow::closeEvent(QCloseEvent* event)
{
    if (working) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void RecordFilterWindow::done(int result)
{
    if (working)
        return;
    // A refused date is never kept: the box opens next time with the last date it
    // accepted.
    for (QLineEdit* box : {txtStartDate, txtEndDate}) {
        if (refused(box)) {
            const QSignalBlocker quiet(box);
            box->setText(acceptedDates.value(box));
        }
    }
    ControlManipulation::SaveRestoreControls(this, section, false);
    saveDates();
    savePosition();
    QDialog::done(result);
}
