// Tests of MergePreviewModel: rows produced on demand, cut per column, with the
// line check shown and failed checks in red; a large file read beside the
// window.
#include "TestEnvironment.h"
#include "import/MergePreviewModel.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A check that fails lines holding "bad" and names the line.
QString checkLine(const QString& line)
{
    return line.contains(QLatin1String("bad")) ? QStringLiteral("Bad line: ") + line
                                               : QStringLiteral("OK");
}

// Empty parts are kept: "a;b" gives two parts and "a;" gives "a" and an empty part.
QStringList splitSemicolons(const QString& line)
{
    return line.split(u';');
}

} // namespace

// dir lives as long as the test object, so files written by earlier slots stay until the end.
// count gives every write a new name: p1.txt, p2.txt and so on.
class tst_MergePreviewModel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void passesModelTester();
    void cells_data();
    void cells();
    void failedChecksInRed_data();
    void failedChecksInRed();
    void formatChangeRecutsRows();
    void rowsBeforeAFile();
    void largeFileReadBesideTheWindow_data();
    void largeFileReadBesideTheWindow();
    void anotherFileStopsTheRead();

private:
    QString write(const QByteArray& bytes);
    // A file of numbered lines "line <n>;<n>;" and a long tail, of at least
    // bytes bytes.
    QString writeLines(qint64 bytes);
    QTemporaryDir dir;
    int count = 0;
};

void tst_MergePreviewModel::initTestCase()
{
    TestEnvironment::init();
    QVERIFY(dir.isValid());
}

// qFatal ends the whole run, because no test can go on without its file.
QString tst_MergePreviewModel::write(const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("p%1.txt").arg(++count));
    if (!TestEnvironment::writeFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString tst_MergePreviewModel::writeLines(qint64 bytes)
{
    QByteArray text;
    const QByteArray tail(100, 'x');
    for (int n = 0; text.size() < bytes; ++n)
        text += "line " + QByteArray::number(n) + ';' + QByteArray::number(n) + ';' + tail + "\r\n";
    return write(text);
}

// Columns are set before any file, and cutting and columns change after the file is set, all under
// the tester, which checks the model after each change. The file ends its lines with \n, \r\n and
// a lone \r, and the test expects three rows.
void tst_MergePreviewModel::passesModelTester()
{
    MergePreviewModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A column whose third value is -1 shows the line check, as the rows of cells also expect.
    model.setColumns({{0, 1, 3, "A\n"}, {1, 4, 2, "B\n"}, {0, 0, -1, "Syntax Check\n"}});
    QVERIFY(model.setFile(write("abcde\nbad line\r\nxy\r")));
    model.setCutting(false, {}, checkLine);
    model.setColumns({{0, 1, 5, "A\n"}, {0, 0, -1, "Syntax Check\n"}});
    model.setCutting(true, splitSemicolons, checkLine);
    QCOMPARE(model.rowCount(), 3);
}

void tst_MergePreviewModel::cells_data()
{
    QTest::addColumn<bool>("delimited");
    QTest::addColumn<QList<PreviewColumn>>("columns");
    QTest::addColumn<QStringList>("row0");
    QTest::addColumn<QStringList>("row1");

    // In fixed mode the second value is a 1-based start and the third a length: on "Headache", {1,
    // 4, 4} gives characters 4 to 7, "dach", and {3, 8, 10} gives only "e", because the line ends
    // there.
    const QList<PreviewColumn> fixed
        = {{0, 1, 3, {}}, {1, 4, 4, {}}, {2, 0, 0, {}}, {3, 8, 10, {}}, {0, 0, -1, {}}};
    QTest::newRow("fixed: characters by position, fewer at the end")
        << false << fixed << QStringList {"Hea", "dach", "", "e", "OK"}
        << QStringList {"bad", "", "", "", "Bad line: bad"};
    // In delimited mode the first value picks the part: "Headache" has only part 0, so parts 1, 2
    // and 5 come out empty.
    const QList<PreviewColumn> split
        = {{0, 1, 5, {}}, {2, 6, 5, {}}, {5, 11, 5, {}}, {1, 0, 0, {}}, {0, 0, -1, {}}};
    QTest::newRow("delimited: parts by place, missing parts empty")
        << true << split << QStringList {"Headache", "", "", "", "OK"}
        << QStringList {"bad", "", "", "", "Bad line: bad"};
}

void tst_MergePreviewModel::cells()
{
    QFETCH(bool, delimited);
    QFETCH(QList<PreviewColumn>, columns);
    QFETCH(QStringList, row0);
    QFETCH(QStringList, row1);

    MergePreviewModel model;
    QVERIFY(model.setFile(write("Headache\nbad")));
    model.setColumns(columns);
    model.setCutting(delimited, splitSemicolons, checkLine);
    // The column count equals the number of columns given.
    QCOMPARE(model.columnCount(), columns.size());
    for (int c = 0; c < columns.size(); ++c) {
        QCOMPARE(model.data(model.index(0, c)).toString(), row0[c]);
        QCOMPARE(model.data(model.index(1, c)).toString(), row1[c]);
    }
}

// The rows show that one character, or two characters that differ from OK in one letter, do not
// count as a failed check, while a full reason does.
void tst_MergePreviewModel::failedChecksInRed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("red");
    QTest::newRow("OK") << "OK" << false;
    QTest::newRow("a reason") << "Drug entry exceeds maximum length of 32" << true;
    QTest::newRow("one character") << "X" << false;
    QTest::newRow("O then other") << "Ox" << false;
    QTest::newRow("other then K") << "xK" << false;
}

void tst_MergePreviewModel::failedChecksInRed()
{
    QFETCH(QString, text);
    QFETCH(bool, red);
    QCOMPARE(MergePreviewModel::isFailedCheck(text), red);

    MergePreviewModel model;
    QVERIFY(model.setFile(write("line\n")));
    model.setColumns({{0, 0, -1, {}}});
    model.setCutting(false, {}, [text](const QString&) { return text; });
    const QVariant brush = model.data(model.index(0, 0), Qt::ForegroundRole);
    // When a check has not failed, the test accepts either no brush at all or a brush in any color
    // but pure red.
    QCOMPARE(brush.isValid() && brush.value<QBrush>().color() == QColor(255, 0, 0), red);
    // Wider than its pane as it often is, the check shows whole as a tip.
    QCOMPARE(model.data(model.index(0, 0), Qt::ToolTipRole).toString(), text);
}

void tst_MergePreviewModel::formatChangeRecutsRows()
{
    MergePreviewModel model;
    QVERIFY(model.setFile(write("a;b\nc;d\n")));
    model.setColumns({{1, 2, 2, {}}, {0, 0, -1, {}}});
    model.setCutting(false, {}, checkLine);
    // In fixed mode, column {1, 2, 2} takes characters 2 and 3 of "a;b", which are ";b".
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral(";b"));

    // The views are told that every cell changed and fetch again what they show.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setCutting(true, splitSemicolons, [](const QString&) { return QStringLiteral("again"); });
    // A single dataChanged signal spans (0,0) to (1,1), which covers both rows and both columns.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][0].toModelIndex(), model.index(0, 0));
    QCOMPARE(changed[0][1].toModelIndex(), model.index(1, 1));
    // In delimited mode the same column takes part 1, which is "d" in the row "c;d".
    QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("d"));
    QCOMPARE(model.checkText(1), QStringLiteral("again"));
}

void tst_MergePreviewModel::rowsBeforeAFile()
{
    MergePreviewModel model;
    model.setColumns({{0, 1, 4, {}}, {0, 0, -1, {}}});
    model.setCutting(false, {}, checkLine);
    // Without a file the model still offers kRowsWithoutFile rows, and their cells and checks are
    // empty.
    QCOMPARE(model.rowCount(), MergePreviewModel::kRowsWithoutFile);
    QCOMPARE(model.data(model.index(5, 0)).toString(), QString());
    QCOMPARE(model.data(model.index(5, 1)).toString(), QString());
}

void tst_MergePreviewModel::largeFileReadBesideTheWindow_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("beside"); // read on a thread of its own
    QTest::newRow("one block, at once") << MergePreviewModel::ReadAtOnce << false;
    // A file of three read blocks must go to its own thread, while one block is read at once.
    QTest::newRow("larger, beside the window") << 3 * MergePreviewModel::ReadAtOnce << true;
}

void tst_MergePreviewModel::largeFileReadBesideTheWindow()
{
    QFETCH(qint64, bytes);
    QFETCH(bool, beside);
    const QString path = writeLines(beside ? bytes : bytes - 64);
    MergePreviewModel atOnce;
    // atOnce reads the same file through setFile and is the reference for the row count, the line
    // count and the cell texts.
    QVERIFY(atOnce.setFile(path));

    MergePreviewModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Parts 0 and 1 of line n are "line n" and "n", and the check column comes last.
    model.setColumns({{0, 0, 1, {}}, {1, 0, 1, {}}, {0, 0, -1, {}}});
    model.setCutting(true, splitSemicolons, checkLine);
    QSignalSpy started(&model, &MergePreviewModel::readStarted);
    QSignalSpy ended(&model, &MergePreviewModel::readEnded);
    QVERIFY(model.readFile(path));
    QCOMPARE(model.reading(), beside);
    QCOMPARE(started.count(), beside ? 1 : 0);
    if (beside) {
        // No rows while the file is read, and none of an earlier file.
        QCOMPARE(model.rowCount(), 0);
        // ended.wait() runs the event loop until readEnded is emitted; an argument of true marks a
        // read that ran to the end.
        QVERIFY(ended.wait());
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended[0][0].toBool(), true);
        QVERIFY(!model.reading());
    }
    QCOMPARE(model.rowCount(), atOnce.rowCount());
    QCOMPARE(model.lineCount(), atOnce.lineCount());
    // The rows checked are the first two, the middle one and the last.
    for (int row : {0, 1, atOnce.rowCount() / 2, atOnce.rowCount() - 1}) {
        const QString n = QString::number(row);
        QCOMPARE(model.data(model.index(row, 0)).toString(), QStringLiteral("line ") + n);
        QCOMPARE(model.data(model.index(row, 1)).toString(), n);
        QCOMPARE(model.checkText(row), QStringLiteral("OK"));
    }
}

// A file chosen while another is read replaces it: the read stops, and its
// rows never show.
void tst_MergePreviewModel::anotherFileStopsTheRead()
{
    // At eight read blocks the first read goes to its own thread.
    const QString large = writeLines(8 * MergePreviewModel::ReadAtOnce);
    MergePreviewModel model;
    QSignalSpy ended(&model, &MergePreviewModel::readEnded);
    QVERIFY(model.readFile(large));
    // Reading a small file ends the running read at once: reading() is false right after, and
    // readEnded was emitted once with false.
    QVERIFY(model.readFile(write("a;b\nc;d\n")));
    QVERIFY(!model.reading());
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended[0][0].toBool(), false);
    QCOMPARE(model.rowCount(), 2);
    // What the stopped read had posted before it ended changes nothing.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(ended.count(), 1);
    QCOMPARE(model.rowCount(), 2);
    // After the switch, the model's file name and the file name of its lines agree.
    QCOMPARE(model.fileName(), model.lines().fileName());

    // A model that goes while it reads stops the read and waits for it.
    auto* going = new MergePreviewModel;
    QVERIFY(going->readFile(large));
    QVERIFY(going->reading());
    delete going;
}

QTEST_MAIN(tst_MergePreviewModel)
#include "tst_MergePreviewModel.moc"
