// PreviewReadGauge: the gauge of the preview's read.
#include "import/forms/PreviewReadGauge.h"

#include "import/MergePreviewModel.h"

PreviewReadGauge::PreviewReadGauge(MergePreviewModel* preview, QWidget* parent)
    : QProgressBar(parent)
{
    setObjectName(QStringLiteral("prgPreviewRead"));
    setRange(0, 100);
    setFormat(QStringLiteral("Reading the file: %p%"));
    // Room for its text at its longest, on one line.
    setMinimumWidth(
        fontMetrics().horizontalAdvance(QStringLiteral("Reading the file: 100%")) * 3 / 2);
    // The gauge tells, it takes no keys: they stay where the user put them.
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(preview, &MergePreviewModel::readStarted, this, [this] {
        setValue(0);
        show();
    });
    connect(preview, &MergePreviewModel::readProgressed, this,
        [this](double fraction) { setValue(qRound(fraction * 100)); });
    connect(preview, &MergePreviewModel::readEnded, this, &QWidget::hide);
}
