// frmEditItem: the record editor.
#include "maintenance/forms/frmEditItem.h"

#include "app/TypedDate.h"
#include "app/forms/ControlManipulation.h"
#include "app/forms/HelpService.h"
#include "app/forms/Twips.h"
#include "maintenance/forms/TwipsLayout.h"
#include "platform/Prompt.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <iterator>

namespace {

// Indexes into org, cur, Suffixes, captions, labels and boxes; the boxes are created and appended
// in this order, so org[v] and cur[v] are the two boxes of one value.
enum Value { Con, Well, Date, Result, Limit };

// Joined to "lbl" or "txt" and "Org" or "Cur" to name each control, for example "txtCurDate".
const char* const Suffixes[] = {"Con", "Well", "Date", "Result", "Limit"};

// Original and current values compared as the highlight shows them.
[[nodiscard]] bool differs(int value, const QString& current, const QString& original)
{
    // Both sides are trimmed first. The adverse event and drug compare case-sensitively. The
    // counts compare as numbers when both parse, so two texts that parse to the same count are not
    // highlighted; otherwise they fall back to case-insensitive text. The date compares as
    // case-insensitive text.
    const QString a = current.trimmed();
    const QString b = original.trimmed();
    switch (value) {
    case Con:
    case Well:
        return a != b;
    case Result:
    case Limit: {
        bool okA = false, okB = false;
        const double x = ParseLabData::TypedCountValue(a, &okA);
        const double y = ParseLabData::TypedCountValue(b, &okB);
        if (okA && okB)
            return x != y;
        return a.compare(b, Qt::CaseInsensitive) != 0;
    }
    default:
        return a.compare(b, Qt::CaseInsensitive) != 0;
    }
}

} // namespace

frmEditItem::frmEditItem(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditItem"));
    setWindowTitle(QStringLiteral("Edit Record"));
    HelpService::setContext(this, HelpTopic::EditRecord);

    fraOrg = new QGroupBox(QStringLiteral(" Original Values "), this);
    fraOrg->setObjectName(QStringLiteral("fraOrg"));
    fraCur = new QGroupBox(QStringLiteral(" New Values "), this);
    fraCur->setObjectName(QStringLiteral("fraCur"));

    const QString captions[] = {QStringLiteral("Adverse Event:"), QStringLiteral("Drug:"),
        QStringLiteral("Date:"), QStringLiteral("# of AEs:"), QStringLiteral("# at Risk:")};
    QRectF labels[] = {{120, 300, 1215, 195}, {120, 660, 1215, 195}, {5100, 660, 555, 195},
        {120, 1020, 1215, 195}, {2880, 1020, 735, 195}};
    QRectF boxes[] = {{1380, 240, 5715, 285}, {1380, 600, 3615, 285}, {5700, 600, 1395, 285},
        {1380, 960, 1335, 315}, {3660, 960, 1335, 315}};
    // A caption wider in the user's font than at design pushes what stands to
    // its right further right, and the window grows by what the first column
    // of captions needs, so no caption is cut off.
    auto need = [&](int v) {
        // A throwaway label measures the caption in the user's font; need is the twips it wants
        // beyond its design width, never negative.
        const QLabel probe(captions[v]);
        return qMax(0.0, Twips::fromPixelsX(probe.sizeHint().width()) - labels[v].width());
    };
    // The first column of captions grows by the widest need among its three captions, so their
    // boxes stay aligned; every box then moves right by that amount.
    const double column = qMax(need(Con), qMax(need(Well), need(Result)));
    const double risk = need(Limit);
    const double date = need(Date);
    for (int v : {Con, Well, Result})
        labels[v].setWidth(labels[v].width() + column);
    for (int v = Con; v <= Limit; ++v)
        boxes[v].translate(column, 0);
    // The date's caption grows to its left, into the drug's box.
    labels[Date].translate(column - date, 0);
    // Worked case with column 185 and date 60: the date caption runs from 5225 to 5840 and its box
    // starts at 5885, so the 45-twip gap stays. The drug box, moved to 1565 and narrowed to 3555,
    // ends at 5120, still 105 twips before the caption.
    labels[Date].setWidth(labels[Date].width() + date);
    boxes[Well].setWidth(boxes[Well].width() - date);
    // The "# at Risk:" caption moves with the column and widens by its own need; its box moves
    // right by both amounts. The window grows only by column.
    labels[Limit].translate(column, 0);
    labels[Limit].setWidth(labels[Limit].width() + risk);
    boxes[Limit].translate(risk, 0);
    // Read again by setEditFlag and by the button placement below, which widen the window and
    // shift the buttons by the same twips.
    extraWidth = column;
    TwipsLayout::place(fraOrg, 120, 60, 7215 + extraWidth, 1395);
    TwipsLayout::place(fraCur, 120, 1500, 7215 + extraWidth, 1395);
    for (QGroupBox* frame : {fraOrg, fraCur}) {
        TwipsLayout::captionOnTopLine(frame);
        // Gives object names such as "txtOrgCon" and "lblCurLimit".
        const QString kind = frame == fraOrg ? QStringLiteral("Org") : QStringLiteral("Cur");
        for (int v = Con; v <= Limit; ++v) {
            auto* label = new QLabel(captions[v], frame);
            label->setObjectName(QStringLiteral("lbl") + kind + QLatin1String(Suffixes[v]));
            TwipsLayout::place(label, labels[v]);
            auto* box = new QLineEdit(frame);
            box->setObjectName(QStringLiteral("txt") + kind + QLatin1String(Suffixes[v]));
            TwipsLayout::place(box, boxes[v]);
            (frame == fraOrg ? org : cur) << box;
        }
        // Under each date box, in the room the row of counts leaves there, the
        // order its date is shown and typed in ("mm/dd/yyyy", "dd.mm.yyyy"),
        // as the delete window's labels say: a date such as 03/04/2010 reads
        // two ways otherwise. An empty box shows it too.
        auto* order = new QLabel(TypedDate::OrderName(), frame);
        order->setObjectName(QStringLiteral("lbl") + kind + QStringLiteral("DateOrder"));
        const QRectF dateBox = boxes[Date];
        TwipsLayout::place(order, dateBox.left(), dateBox.bottom() + 15, dateBox.width(), 255);
        (frame == fraOrg ? org : cur)[Date]->setPlaceholderText(TypedDate::OrderName());
    }
    // The originals are only shown, never typed into, so ItemChanged always compares against what
    // setOriginal gave.
    for (QLineEdit* box : org)
        ControlManipulation::SetTextReadOnly(box, true);
    // Each new-value box re-highlights itself on every text change, including the changes made by
    // setOriginal, trimCurrent and validate.
    for (QLineEdit* box : cur)
        connect(box, &QLineEdit::textChanged, this, [this, box] { highlight(box); });

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Only OK is default, so Enter in any box presses OK.
    cmdCancel->setAutoDefault(false);
    cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp->setAutoDefault(false);
    TwipsLayout::place(cmdOK, 3810 + extraWidth, 2970, 1125, 345);
    TwipsLayout::place(cmdCancel, 5010 + extraWidth, 2970, 1125, 345);
    TwipsLayout::place(cmdHelp, 6210 + extraWidth, 2970, 1125, 345);
    setTabOrder(cur[Con], cur[Well]);
    setTabOrder(cur[Well], cur[Date]);
    setTabOrder(cur[Date], cur[Result]);
    setTabOrder(cur[Result], cur[Limit]);
    setTabOrder(cur[Limit], cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, cmdHelp);

    connect(cmdOK, &QPushButton::clicked, this, &frmEditItem::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmEditItem::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this,
        [this] { HelpService::showTopic(HelpService::contextOf(this)); });
    // Sets the fixed size and the first highlight; a caller wanting the add layout calls
    // setEditFlag(false) afterwards.
    setEditFlag(true);
    // The original values only show what was there: typing starts in the
    // first box that takes it.
    cur[Con]->setFocus();
}

void frmEditItem::setEditFlag(bool edit)
{
    editLayout = edit;
    // Button top 2970 plus button height 345 plus a 120 margin: 3435 twips.
    const double height = 2970 + 345 + 120;
    if (edit) {
        HelpService::setContext(this, HelpTopic::EditRecord);
        setFixedSize(Twips::toPixels(7455 + extraWidth, height));
    } else {
        // In the add layout the new values take the originals' frame position, the buttons move up
        // by that frame's height (1395, to top 1575) and the window shrinks to 3435 - 1395 = 2040
        // twips high.
        TwipsLayout::place(fraCur, TwipsLayout::of(fraOrg));
        fraOrg->hide();
        const double up = TwipsLayout::of(fraCur).height();
        for (QPushButton* b : {cmdOK, cmdCancel, cmdHelp}) {
            QRectF r = TwipsLayout::of(b);
            r.moveTop(2970 - up);
            TwipsLayout::place(b, r);
        }
        setFixedSize(Twips::toPixels(7455 + extraWidth, height - up));
        setWindowTitle(QStringLiteral("Add Record"));
        fraCur->setTitle(QString());
        HelpService::setContext(this, HelpTopic::AddRecord);
    }
    // Recomputed so that switching to the add layout clears any green.
    for (QLineEdit* box : cur)
        highlight(box);
}

// Both boxes of a value get the same text, so nothing starts highlighted.
void frmEditItem::setOriginal(const ParseLabData::EditFields& values)
{
    const QString texts[]
        = {values.adverseEvent, values.drug, values.date, values.numAEs, values.numRisk};
    for (int v = Con; v <= Limit; ++v) {
        org[v]->setText(texts[v]);
        cur[v]->setText(texts[v]);
    }
}

ParseLabData::EditFields frmEditItem::current() const
{
    // The date text goes last here, unlike in the Value order.
    return {cur[Con]->text(), cur[Well]->text(), cur[Result]->text(), cur[Limit]->text(),
        cur[Date]->text()};
}

void frmEditItem::highlight(QLineEdit* box)
{
    const int v = int(cur.indexOf(box));
    // Ignores a box that is not one of the new-value boxes or has no original beside it.
    if (v < 0 || org.size() <= v)
        return;
    // In the add layout the highlight colour is the ordinary background, so
    // nothing ever shows there.
    const bool on = editLayout && differs(v, box->text(), org[v]->text());
    QPalette p = box->palette();
    // Green when the value differs; otherwise the dialog's own base colour, which clears an
    // earlier green.
    p.setColor(QPalette::Base, on ? QColor(0, 255, 0) : palette().color(QPalette::Base));
    box->setPalette(p);
    // The state is also kept as a dynamic property that can be read without inspecting colours.
    box->setProperty("highlighted", on);
}

bool frmEditItem::ItemChanged() const
{
    // Exact, case-sensitive text, unlike differs: a date or count retyped in another letter case
    // counts as a change here though it is not highlighted.
    for (int v = Con; v <= Limit; ++v)
        if (cur[v]->text() != org[v]->text())
            return true;
    return false;
}

void frmEditItem::trimCurrent()
{
    // Sets only boxes that actually change, so no needless textChanged fires.
    for (QLineEdit* box : cur)
        if (box->text() != box->text().trimmed())
            box->setText(box->text().trimmed());
}

bool frmEditItem::validate()
{
    ParseLabData::EditFields fields = current();
    QDate date;
    ParseLabData::Refusal refusal;
    if (!ParseLabData::ValidateEditFields(fields, QStringLiteral("Drug"), &date, &refusal)) {
        // The keys go to the box refused, its text selected, so that what the
        // user types next corrects it and overwrites no other box.
        static constexpr int boxOfField[] = {-1, Con, Well, Result, Limit, Date};
        // Refusal fields 1 to 5 map to adverse event, drug, # of AEs, # at risk and date; for
        // example field 5 moves focus to cur[Date]. Any other value moves no focus.
        if (refusal.field >= 1 && refusal.field < int(std::size(boxOfField))) {
            QLineEdit* box = cur[boxOfField[refusal.field]];
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
        }
        return false;
    }
    // The cleaned values are written back; the date box keeps its text and the date read from it
    // is kept in checkedDate.
    cur[Con]->setText(fields.adverseEvent);
    cur[Well]->setText(fields.drug);
    cur[Result]->setText(fields.numAEs);
    cur[Limit]->setText(fields.numRisk);
    checkedDate = date;
    return true;
}

// Trimming first means a change of surrounding spaces alone counts as no change and ends the
// dialog as rejected without saving.
void frmEditItem::cmdOK_Click()
{
    trimCurrent();
    if (!ItemChanged()) {
        saveNeeded = false;
        QDialog::done(Rejected);
        return;
    }
    // A failed check or a store returning false leaves the dialog open with what was typed.
    if (validate() && (!store || store())) {
        saveNeeded = true;
        QDialog::done(Accepted);
    }
}

void frmEditItem::cmdCancel_Click()
{
    trimCurrent();
    if (!ItemChanged()) {
        saveNeeded = false;
        QDialog::done(Rejected);
        return;
    }
    // Asked under the window's own title: "Add Record" when adding.
    if (Prompt::yesNo(windowTitle(),
            QStringLiteral("You have edited this item.  Do you wish to save your changes?"))
        == Prompt::Yes) {
        // Even though Cancel was pressed, a refused value keeps the dialog open with focus in the
        // refused box.
        if (validate() && (!store || store())) {
            saveNeeded = true;
            QDialog::done(Accepted);
        }
        return;
    }
    saveNeeded = false;
    QDialog::done(Rejected);
}

void frmEditItem::reject()
{
    // cmdCancel_Click ends through QDialog::done, which does not call reject again.
    cmdCancel_Click();
}
