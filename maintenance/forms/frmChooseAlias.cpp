// frmChooseAlias: the alias target chooser.
#include "maintenance/forms/frmChooseAlias.h"

#include "app/forms/ControlManipulation.h"
#include "app/forms/HelpService.h"
#include "app/forms/MousePointer.h"
#include "app/forms/Twips.h"
#include "maintenance/forms/TwipsLayout.h"
#include "studydb/NameCollation.h"
#include "studydb/forms/NameListWidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// One topic serves both the window's help context and the Help button, so F1 and the button open
// the same page.
constexpr HelpTopic ChooserHelp = HelpTopic::ChooseAlias;

// The list sorts its names in the study's one order of names.
class TargetItem : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    // With sorting enabled the list calls this for each comparison, so every item added by
    // setRecordset is placed by NameCollation rather than by Qt's plain string order.
    bool operator<(const QListWidgetItem& other) const override
    {
        return NameCollation::lessThan(text(), other.text());
    }
};

} // namespace

frmChooseAlias::frmChooseAlias(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChooseAlias"));
    setWindowTitle(QStringLiteral("Select Alias"));
    HelpService::setContext(this, ChooserHelp);
    setFixedSize(Twips::toPixels(6855, 2865));

    Label1 = new QLabel(QStringLiteral("&Available: "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    lblSearch = new QLabel(QStringLiteral("&Search for: "), this);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    lblSearch->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    lstPotentialTargets = new NameListWidget(this);
    lstPotentialTargets->setObjectName(QStringLiteral("lstPotentialTargets"));
    lstPotentialTargets->setSortingEnabled(true);
    lblSourceName = new QLabel(QStringLiteral("Replace with: "), this);
    lblSourceName->setObjectName(QStringLiteral("lblSourceName"));
    lblTarget = new QLabel(this);
    lblTarget->setObjectName(QStringLiteral("lblTarget"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // OK is the default button, so Enter presses it; Cancel and Help have auto-default turned off
    // so that focusing them does not take Enter away from OK.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    // The buddies make the & mnemonics in the captions move focus to the list and to the search
    // box.
    Label1->setBuddy(lstPotentialTargets);
    lblSearch->setBuddy(txtSearch);

    TwipsLayout::place(Label1, 180, 150, 2235, 195);
    TwipsLayout::place(lblSearch, 4020, 150, 1095, 195);
    TwipsLayout::place(txtSearch, 5160, 90, 1575, 285);
    TwipsLayout::place(lstPotentialTargets, 120, 390, 6615, 1620);
    // The caption's own width where the font needs more than the design's.
    const double captionWidth = qMax(1125.0, Twips::fromPixelsX(lblSourceName->sizeHint().width()));
    TwipsLayout::place(lblSourceName, 120, 2130, captionWidth, 195);
    TwipsLayout::place(lblTarget, 120 + captionWidth + 15, 2130, 6615 - captionWidth - 15, 195);
    TwipsLayout::place(cmdOK, 3120, 2430, 1125, 345);
    TwipsLayout::place(cmdCancel, 4380, 2430, 1125, 345);
    TwipsLayout::place(cmdHelp, 5640, 2430, 1125, 345);
    setTabOrder(lstPotentialTargets, txtSearch);
    lstPotentialTargets->setFocus();

    connect(txtSearch, &QLineEdit::textChanged, this, &frmChooseAlias::txtSearch_Change);
    connect(lstPotentialTargets, &QListWidget::itemSelectionChanged, this,
        &frmChooseAlias::ShowSelectedTarget);
    connect(cmdOK, &QPushButton::clicked, this, &frmChooseAlias::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmChooseAlias::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, [] { HelpService::showTopic(ChooserHelp); });
}

// Each candidate's ID is kept under Qt::UserRole on its item, which is where chosenTarget reads
// it.
void frmChooseAlias::setRecordset(const QList<QPair<QString, qint32>>& targets)
{
    MousePointer::setHourglass();
    lstPotentialTargets->clear();
    for (const auto& [name, id] : targets) {
        auto* item = new TargetItem(name);
        item->setData(Qt::UserRole, id);
        lstPotentialTargets->addItem(item);
    }
    MousePointer::setDefault();
}

std::optional<qint32> frmChooseAlias::chosenTarget() const
{
    const QListWidgetItem* item = lstPotentialTargets->currentItem();
    // An ID comes back only after OK, when the label names a choice and the current item is also
    // selected; Cancel or closing the window leaves retval other than 1.
    if (retval != 1 || lblTarget->text().trimmed().isEmpty() || item == nullptr
        || !item->isSelected())
        return std::nullopt;
    return item->data(Qt::UserRole).toInt();
}

std::optional<qint32> frmChooseAlias::Choose(
    QWidget* parent, const QString& title, const QList<QPair<QString, qint32>>& targets)
{
    // The window lives on the stack, so chosenTarget is read after exec returns and before the
    // window is destroyed.
    frmChooseAlias window(parent);
    window.setRecordset(targets);
    window.setWindowTitle(title);
    window.exec();
    return window.chosenTarget();
}

void frmChooseAlias::txtSearch_Change()
{
    // This is the row at the viewport's top-left corner; it is -1 when the list is empty, hence
    // the qMax(top, 0) below.
    const int top = lstPotentialTargets->indexAt(QPoint(1, 1)).row();
    const int found = ControlManipulation::FindListPrefix(
        txtSearch->text(), lstPotentialTargets, &NameCollation::startsWith);
    // Nothing moves when no name has the typed prefix, or when the match is already the top row.
    // For example, if the top row is 5 and row 5 still matches after another letter, the list
    // stays put.
    if (found == qMax(top, 0) || found < 0)
        return;
    // The match is scrolled to the top of the view and then made current.
    lstPotentialTargets->scrollToItem(
        lstPotentialTargets->item(found), QAbstractItemView::PositionAtTop);
    lstPotentialTargets->setCurrentRow(found);
}

void frmChooseAlias::ShowSelectedTarget()
{
    const QList<QListWidgetItem*> selected = lstPotentialTargets->selectedItems();
    // An empty label stands for no choice, and chosenTarget then returns none.
    lblTarget->setText(selected.isEmpty() ? QString() : selected.first()->text());
}

void frmChooseAlias::cmdOK_Click()
{
    // The label is refreshed before retval is set, so chosenTarget judges the selection as it
    // stands at the moment of OK.
    ShowSelectedTarget();
    retval = 1;
    hide();
    done(QDialog::Accepted);
}

void frmChooseAlias::cmdCancel_Click()
{
    // A retval of 2 makes chosenTarget return none whatever is selected.
    retval = 2;
    hide();
    done(QDialog::Rejected);
}
