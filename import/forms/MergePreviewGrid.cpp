// MergePreviewGrid: field split and check split of the merge preview.
#include "import/forms/MergePreviewGrid.h"

#include "import/MergePreviewModel.h"
#include "import/forms/MergeHeaderView.h"
#include "import/forms/PreviewLinesView.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>

#include <utility>

namespace {

void setUpView(PreviewLinesView* view)
{
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row is the font height plus 4 pixels, and PreviewLinesView reads this default section
    // size as its row height.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideNone);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

} // namespace

MergePreviewGrid::MergePreviewGrid(QWidget* parent) : QSplitter(Qt::Horizontal, parent)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The header uses this same font, so the width of "X" measured in cellPixels matches one
    // character in the cells.
    font.setPointSize(9);
    setFont(font);

    fields = new PreviewLinesView(this);
    fields->setObjectName(QStringLiteral("tdgViewFields"));
    header = new MergeHeaderView(fields);
    header->setFont(font);
    // A zero minimum lets a column sized to 0 cells show at exactly 0 pixels, since pixelsFor can
    // return 0.
    header->setMinimumSectionSize(0);
    fields->setHorizontalHeader(header);
    setUpView(fields);
    fields->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fields->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    check = new PreviewLinesView(this);
    check->setObjectName(QStringLiteral("tdgViewCheck"));
    check->horizontalHeader()->setFont(font);
    check->horizontalHeader()->setStretchLastSection(true);
    check->horizontalHeader()->setSectionsMovable(false);
    // The check heading is given the height of the two-line field heading so that the first rows
    // of both splits start at the same height.
    check->horizontalHeader()->setFixedHeight(header->sizeHint().height());
    check->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
    setUpView(check);
    check->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    header->setFixedHeight(header->sizeHint().height());

    addWidget(fields);
    addWidget(check);
    setChildrenCollapsible(false);
    setStretchFactor(0, 2);
    setStretchFactor(1, 1);

    // The two splits scroll up and down as one.
    connect(check, &PreviewLinesView::topLineChanged, fields, &PreviewLinesView::setTopLine);
    // Each view follows the other; this cannot loop, because a view emits topLineChanged only when
    // its top line actually changes.
    connect(fields, &PreviewLinesView::topLineChanged, check, &PreviewLinesView::setTopLine);

    connect(header, &QHeaderView::sectionResized, this, &MergePreviewGrid::sectionResized);
    connect(header, &QHeaderView::sectionMoved, this, &MergePreviewGrid::sectionMoved);
    connect(header, &MergeHeaderView::headingPressed, this,
        [this](Qt::MouseButton b, const QPoint& p) { emit headingPressed(b, hitAt(p)); });
    connect(header, &MergeHeaderView::headingReleased, this,
        [this](Qt::MouseButton b, const QPoint& p) {
            // A column is reported sized once the user lets go of it.
            if (b == Qt::LeftButton && resizedColumn >= 0) {
                // The pending column is cleared before the signal is emitted, so each drag is
                // reported only once.
                const int column = std::exchange(resizedColumn, -1);
                // Pixels become cells; for example, 70 pixels with 7-pixel cells gives 10.0.
                emit columnResized(column, cellsFor(header->sectionSize(column)));
            }
            emit headingReleased(b, hitAt(p));
        });
    connect(header, &MergeHeaderView::headingDoubleClicked, this, [this](const QPoint& p) {
        const Hit hit = hitAt(p);
        // A double click on the check column, or past the last column, gives column -1 and asks
        // for nothing.
        if (hit.column >= 0)
            emit insertRequested(hit.column);
    });
}

void MergePreviewGrid::setPreviewModel(MergePreviewModel* model)
{
    fields->setPreviewModel(model);
    check->setPreviewModel(model);
}

double MergePreviewGrid::cellPixels() const
{
    return header->fontMetrics().horizontalAdvance(QLatin1Char('X'));
}

int MergePreviewGrid::pixelsFor(double cells) const
{
    return qMax(0, qRound(cells * cellPixels()));
}

double MergePreviewGrid::cellsFor(int pixels) const
{
    return pixels / cellPixels();
}

void MergePreviewGrid::applyColumns(const QList<double>& widths)
{
    // While this is set, sectionResized and sectionMoved ignore the section changes the grid makes
    // itself.
    applying = true;
    const int n = fields->model() ? fields->model()->columnCount() : 0;
    for (int c = 0; c < n; ++c) {
        // The model's last column is the check column: it is hidden in the field split and is the
        // only one shown in the check split.
        const bool isCheck = c == n - 1;
        fields->setColumnHidden(c, isCheck);
        check->setColumnHidden(c, !isCheck);
        // Columns past the end of widths keep their current size; the check column is not sized
        // here because its split stretches it.
        if (!isCheck && c < widths.size())
            header->resizeSection(c, pixelsFor(widths[c]));
    }
    applying = false;
}

MergePreviewGrid::Hit MergePreviewGrid::hitAt(const QPoint& pos) const
{
    Hit hit;
    const int logical = header->logicalIndexAt(pos.x());
    const int n = fields->model() ? fields->model()->columnCount() : 0;
    // The last column, the check, is excluded; without a model n is 0, so no column is ever hit.
    if (logical < 0 || logical >= n - 1)
        return hit;
    hit.column = logical;
    hit.line = header->headingLineAt(pos.y());
    const int left = header->sectionViewportPosition(logical) + header->textMargin();
    // The offset is fractional and is negative inside the text margin; for example, x 100, section
    // left 60, margin 3 and 7-pixel cells give 37 / 7, about 5.29.
    hit.offsetChars = (pos.x() - left) / cellPixels();
    return hit;
}

void MergePreviewGrid::sectionResized(int logical, int, int)
{
    // Only sizes made with the left button held are remembered; the column is reported in cells
    // when that button is released.
    if (!applying && (QGuiApplication::mouseButtons() & Qt::LeftButton))
        resizedColumn = logical;
}

void MergePreviewGrid::sectionMoved(int logical, int oldVisual, int newVisual)
{
    if (applying)
        return;
    // The wizard re-orders the columns itself; the view goes back to the
    // model's order.
    applying = true;
    // The section is put back from its new position to its old one, and applying makes the
    // sectionMoved this causes return at once.
    header->moveSection(newVisual, oldVisual);
    applying = false;
    emit columnMoved(logical, newVisual);
}
