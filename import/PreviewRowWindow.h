// PreviewRowWindow: the rows of the merge preview one view has on screen, a
// window of consecutive rows of a MergePreviewModel.
//
// A table view keeps a section entry per row of its model in its vertical
// header, hidden or not: over the preview model, one row per line of the
// import file, that grows with the file (8 bytes a line a view). Through this
// model a view holds only the rows it shows; it moves the window as its scroll
// bar, which spans every line, moves (setWindow).
//
// Rows of the window are preview rows first .. first + count - 1; columns and
// headings are the preview's. A change of cells of the preview reaches the
// window's rows it touches; a reset of the preview resets the window, which
// keeps its place as far as the new rows allow.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class MergePreviewModel;

class PreviewRowWindow : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PreviewRowWindow(QObject* parent = nullptr);

    void setPreviewModel(MergePreviewModel* model);
    [[nodiscard]] MergePreviewModel* previewModel() const { return preview; }
    // Rows of the preview (the lines of its file).
    [[nodiscard]] int previewRowCount() const;

    // Shows `rows` preview rows from `first` on, fewer at the end of the
    // preview; `first` is kept within the preview.
    void setWindow(int first, int rows);
    [[nodiscard]] int firstRow() const { return first; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(
        const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void previewDataChanged(
        const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);
    void previewHeaderDataChanged(Qt::Orientation orientation, int firstSection, int lastSection);
    void previewAboutToBeReset();
    void previewReset();
    [[nodiscard]] int rowsFrom(int from) const;

    QPointer<MergePreviewModel> preview;
    int first = 0;  // preview row of window row 0
    int wanted = 0; // rows asked for
    int count = 0;  // rows in the window
    bool resetting = false;
};
