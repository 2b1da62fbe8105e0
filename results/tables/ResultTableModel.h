// ResultTableModel: one data table of a result table database (inter.mdb,
// intra.mdb) as an item model for the table window's grid.
//
// The model keeps its own read-only connection to the database file. Column 0
// is the row-flag field "0" (the view hides it); columns 1..C are the table's
// columns. The row count comes from the table's Sizes row, and rows are read
// only when asked for, in blocks of BlockRows consecutive rows selected by
// rowid (the conversion stores rows in file order with rowids 1..N, so row r
// is rowid r + 1; a table whose rowids are not exactly 1..N is read by
// position instead). A bounded number of blocks is kept.
//
// Roles: DisplayRole the cell text (a date of a column of dates in the
// user's order, TableDates); TextAlignmentRole the column's style
// (Headings.Style & 15: 0 left, 1 centred, 2 right); BackgroundRole grey
// (224,224,224) for a row with the band bit, white otherwise; ForegroundRole
// TableDisplayOptions::FooterColour(flags & 255) while colours are shown and
// the flags are 2 or more, black otherwise. A row whose flag field is Null has
// neither colour. The horizontal header shows every heading row of a column,
// one line each (a blank line for an empty heading, so that the rows line up
// across the columns), as the printout does; the vertical header the row
// number from 1. Nothing is editable.
//
// A database that cannot be read (the file is no database, or a damaged one)
// leaves the model empty or short of rows, and says why through readFailed: the
// open (of a file that exists), the table list, the catalog and every block
// read report their failure, each naming the file. Rows on damaged pages stay
// blank; every row SQLite still reads by its rowid is shown.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>

class QSqlQuery;

class ResultTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int BlockRows = 256; // rows read by one query
    static constexpr int KeptBlocks = 64; // blocks kept in memory at most

    explicit ResultTableModel(QObject* parent = nullptr);
    ~ResultTableModel() override;

    // Opens a database file read-only, closing the one open before; the model
    // is then empty until setTable. False when the file cannot be opened.
    [[nodiscard]] bool openDatabase(const QString& path);
    // Closes the connection; the model becomes empty (the table name stays
    // remembered so that reopening can rebind it).
    void closeDatabase();
    [[nodiscard]] bool isOpen() const;
    [[nodiscard]] QString databasePath() const { return path; }

    // The data tables of the open database in their order (with prefixes).
    [[nodiscard]] QStringList tableNames() const;

    // Binds a data table by its full name; an unknown name (or "") leaves the
    // model empty. False when the name is not a table of the database.
    [[nodiscard]] bool setTable(const QString& name);
    [[nodiscard]] QString table() const { return tableName; }

    // The title lines and the footnotes of the bound table, in stored order.
    [[nodiscard]] QStringList titleLines() const { return titles; }
    [[nodiscard]] QStringList footnotes() const { return notes; }
    // The number of table columns C (model columns are C + 1).
    [[nodiscard]] int tableColumnCount() const { return columns; }
    // Whether the bound table has no row in the Sizes table: it then has no
    // column count, and the model no columns (its titles and footnotes stay).
    // False with no table bound, and where the Sizes table could not be read
    // (readFailed tells that).
    [[nodiscard]] bool lacksSizes() const { return noSizes; }
    // The longest cell text of table column 1..C as the conversion noted it.
    [[nodiscard]] QString longest(int column) const { return longestCells.value(column); }
    // The heading rows of table column 1..C, top first, as many for every
    // column (an empty heading is a single blank).
    [[nodiscard]] QStringList headingRows(int column) const { return headings.value(column); }

    // Text colours from the row flags on or off (the shading stays).
    void setShowColours(bool show);
    [[nodiscard]] bool showColours() const { return colours; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(
        const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // A read of the database failed: the file's path and the reason. Raised
    // from inside data() as well, so a window shows it after the paint.
    void readFailed(const QString& reason) const;

private:
    struct Row {
        QVariant flags;    // field "0": int, or Null
        QStringList cells; // columns 1..C
    };
    using Block = QList<Row>;

    void clearTable();
    void fail(const QString& reason) const;
    void readCatalog();
    [[nodiscard]] const Row* row(int r) const;
    [[nodiscard]] Row rowOf(const QSqlQuery& query) const;
    // Reads the rows of a block from rowsRead.size() up to expected by rowid,
    // one at a time; a row that cannot be read is added blank.
    void readOneByOne(Block& rowsRead, int first, int expected) const;
    [[nodiscard]] const Block* block(int number) const;

    QString connection;          // this model's connection name
    QString path;                // the open database file, "" when closed
    QString tableName;           // the bound data table, "" when none
    int rows = 0;                // rows of the bound table
    int columns = 0;             // table columns C
    bool noSizes = false;        // the bound table has no Sizes row
    mutable bool byRowid = true; // rows read by rowid (else by position)
    bool colours = true;
    QStringList titles;
    QStringList notes;
    QHash<int, QStringList> headings; // column -> its heading rows
    QHash<int, QString> longestCells; // column -> Longest
    QHash<int, Qt::Alignment> alignments;
    QHash<int, int> columnStyles;     // Headings.Style of each column, for TableDates::ShownCell
    mutable QHash<int, Block> blocks; // block number -> rows
    mutable QList<int> recent;        // block numbers, most recently used last
};
