// PreviewReadGauge: the merge wizard's gauge of a preview read beside the
// window: it shows while a large file's lines are counted, moves with the
// read, and hides when the file's rows show (or the read stopped).
#pragma once

#include <QProgressBar>

class MergePreviewModel;

class PreviewReadGauge : public QProgressBar {
    Q_OBJECT
public:
    PreviewReadGauge(MergePreviewModel* preview, QWidget* parent = nullptr);
};
