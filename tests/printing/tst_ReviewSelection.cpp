// Tests of the Print Review windows' selection files: each window its own file,
// the file both shared in earlier versions read until the window has one, and
// each window's entries taken out of it, the other's left there.
#include "TestEnvironment.h"
#include "app/FileUtils.h"
#include "printing/ReviewSelection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

using ReviewSelection::Window;

class tst_ReviewSelection : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init();
    void eachWindowItsOwnFile();
    void save_data();
    void save();
    void failedSave_data();
    void failedSave();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString root;
    QString shared;
};

void tst_ReviewSelection::init()
{
    dir = std::make_unique<QTemporaryDir>();
    root = QDir(dir->path()).filePath(QStringLiteral("inter"));
    shared = root + QStringLiteral(".sel");
}

void tst_ReviewSelection::eachWindowItsOwnFile()
{
    const QString tables = ReviewSelection::FileName(root, Window::Tables);
    const QString graphs = ReviewSelection::FileName(root, Window::Graphs);
    QCOMPARE(QFileInfo(tables).fileName(), QStringLiteral("inter.tables.sel"));
    QCOMPARE(QFileInfo(graphs).fileName(), QStringLiteral("inter.graphs.sel"));
    QCOMPARE(ReviewSelection::SharedFileName(root), shared);
    // Without a file of its own a window reads the shared one, missing or not.
    QCOMPARE(ReviewSelection::FileToRead(root, Window::Tables), shared);
    QVERIFY(TestEnvironment::writeFile(graphs, "AE B\r\n"));
    QCOMPARE(ReviewSelection::FileToRead(root, Window::Graphs), graphs);
    QCOMPARE(ReviewSelection::FileToRead(root, Window::Tables), shared);
}

void tst_ReviewSelection::save_data()
{
    QTest::addColumn<QByteArray>("before"); // the shared file; null: none
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QByteArray>("own");   // the window's file after; null: none
    QTest::addColumn<QByteArray>("after"); // the shared file after; null: none

    const QByteArray none;
    QTest::newRow("no shared file")
        << none << QStringList {"AE B", "AE C"} << QByteArray("AE B\r\nAE C\r\n") << none;
    QTest::newRow("nothing chosen: no file") << none << QStringList() << none << none;
    QTest::newRow("the other window's lines stay")
        << QByteArray("00002Table two\r\n") << QStringList() << none
        << QByteArray("00002Table two\r\n");
    QTest::newRow("its own lines go, named in any case and with blanks")
        << QByteArray("  ae a \n00002Table two\r\nAE C\r\n") << QStringList {"AE C"}
        << QByteArray("AE C\r\n") << QByteArray("00002Table two\r\n");
    QTest::newRow("a shared file of its own lines alone goes")
        << QByteArray("AE A\r\nAE B\r\n") << QStringList() << none << none;
}

// The graphs' window, whose list holds AE A, AE B and AE C.
void tst_ReviewSelection::save()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, chosen);
    QFETCH(QByteArray, own);
    QFETCH(QByteArray, after);
    if (!before.isNull())
        QVERIFY(TestEnvironment::writeFile(shared, before));
    const QString ownFile = ReviewSelection::FileName(root, Window::Graphs);
    QVERIFY(ReviewSelection::Save(root, Window::Graphs, {"AE A", "AE B", "AE C"}, chosen));
    QCOMPARE(QFile::exists(ownFile), !own.isNull());
    if (!own.isNull())
        QCOMPARE(TestEnvironment::readFile(ownFile), own);
    QCOMPARE(QFile::exists(shared), !after.isNull());
    if (!after.isNull())
        QCOMPARE(TestEnvironment::readFile(shared), after);
    // A choice cleared does not come back from the shared file.
    QVERIFY(ReviewSelection::Save(root, Window::Graphs, {"AE A", "AE B", "AE C"}, {}));
    const QString read = ReviewSelection::FileToRead(root, Window::Graphs);
    if (QFile::exists(read))
        QVERIFY(!TestEnvironment::readFile(read).contains("AE"));
}

void tst_ReviewSelection::failedSave_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("ownFails"); // else the shared file's change fails
    QTest::addColumn<QByteArray>("shared");
    QTest::newRow("its own file") << "write" << true << QByteArray("AE A\r\nT\r\n");
    QTest::newRow("rewriting the shared file") << "write" << false << QByteArray("AE A\r\nT\r\n");
    QTest::newRow("removing the shared file") << "delete" << false << QByteArray("AE A\r\n");
}

// A file that cannot be written keeps its old bytes and is named with the reason.
void tst_ReviewSelection::failedSave()
{
    QFETCH(QString, operation);
    QFETCH(bool, ownFails);
    QFETCH(QByteArray, shared);
    const QString ownFile = ReviewSelection::FileName(root, Window::Graphs);
    QVERIFY(TestEnvironment::writeFile(ownFile, "AE C\r\n"));
    QVERIFY(TestEnvironment::writeFile(this->shared, shared));
    const QString failing = ownFails ? ownFile : this->shared;
    FileUtils::SetFileLayerHook([&](const QString& step, const QString& file) {
        return step == operation && file == failing ? ENOSPC : 0;
    });
    QString file;
    QString reason;
    const bool saved
        = ReviewSelection::Save(root, Window::Graphs, {"AE A", "AE B"}, {"AE B"}, &file, &reason);
    FileUtils::SetFileLayerHook({});
    QVERIFY(!saved);
    QCOMPARE(file, failing);
    QCOMPARE(reason, QStringLiteral("Disk full"));
    QCOMPARE(TestEnvironment::readFile(ownFile), ownFails ? QByteArray("AE C\r\n") : "AE B\r\n");
    QCOMPARE(TestEnvironment::readFile(this->shared), shared);
}

QTEST_MAIN(tst_ReviewSelection)
#include "tst_ReviewSelection.moc"
