// MergePreviewModel: the rows of the merge wizard's preview, one per line of the
// chosen import file, cut into the wizard's columns, with the line's check.
//
// Rows are produced on demand: the file is indexed once (PreviewLineIndex) and a
// row is read, cut and checked only when a view asks for it; a small cache keeps
// the rows on screen. A change of the format only drops the cache and tells the
// views that every cell changed, so they fetch again just the rows they show.
// Before a file is chosen the model shows a fixed number of empty rows.
#pragma once

#include "import/PreviewLineIndex.h"

#include <QAbstractTableModel>
#include <QCache>
#include <QList>
#include <QStringList>

#include <functional>

// Where one model column takes its text from.
struct PreviewColumn {
    int visiblePos = 0; // delimited: the column shows part visiblePos + 1 of the line
    int firstChar = 0;  // fixed width: first character shown, from 1; 0 shows nothing
    int charWidth = 0;  // characters shown; 0 nothing; -1 the line's check text
    QString heading;    // two lines joined by "\n"
};

class MergePreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The parts of a delimited line, part 1 first.
    using LineSplitter = std::function<QStringList(const QString& line)>;
    // "OK" or the reason the merge would reject the line.
    using LineChecker = std::function<QString(const QString& line)>;

    static constexpr int kRowsWithoutFile = 100;

    explicit MergePreviewModel(QObject* parent = nullptr);

    // Indexes a file and shows its lines; false (and no rows) when it cannot be read.
    bool setFile(const QString& path, QString* error = nullptr);
    QString fileName() const { return fileLines.fileName(); }
    qint64 lineCount() const { return fileLines.lineCount(); }
    const PreviewLineIndex& lines() const { return fileLines; }

    // New columns: headings and cells change, rows stay.
    void setColumns(const QList<PreviewColumn>& columns);
    const QList<PreviewColumn>& columns() const { return cols; }
    // How lines are cut and checked; every row is cut again when next shown.
    void setCutting(bool delimited, LineSplitter splitter, LineChecker checker);
    // The check text shown for a row (for tests and the status of a line).
    QString checkText(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // True when a check text is shown in red: at least two characters, the
    // first not "O" and the second not "K".
    static bool isFailedCheck(const QString& text);

private:
    struct Row {
        QString line;
        QStringList parts; // delimited parts, part 1 first
        QString check;
    };
    const Row* row(int r) const;
    void recut();

    PreviewLineIndex fileLines;
    QList<PreviewColumn> cols;
    bool delimited = false;
    LineSplitter splitter;
    LineChecker checker;
    mutable QCache<int, Row> cache {512};
};
