// Tests of saving and opening plot documents: whole-or-nothing saves, the
// change test against the file's bytes, opening, and the suggested names and
// captions.
#include "NotAFile.h"
#include "PlotDocumentSamples.h"
#include "TestEnvironment.h"
#include "platform/FileLayer.h"
#include "timeseries/model/PlotDocumentStore.h"
#include "timeseries/model/XmlValueLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace PlotDocumentStore;

class tst_PlotDocumentStore : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        QVERIFY(dir.isValid());
    }
    void cleanup()
    {
        SetCommitHook({});
        FileLayer::SetHook({});
    }

    void savedDocumentIsUnchangedUntilEdited()
    {
        PlotDocument doc = PlotDocumentSamples::TimeSeries();
        doc.FileName = dir.filePath(QStringLiteral("saved.TS"));
        QString error;
        QVERIFY(SaveDocument(doc, doc.FileName, error));
        QVERIFY(!DocumentChanged(doc));
        doc.TimeSeriesLines(0, 1).Colour ^= 1;
        QVERIFY(DocumentChanged(doc));
        doc.TimeSeriesLines(0, 1).Colour ^= 1;
        QVERIFY(!DocumentChanged(doc));
        // A root row longer than the first piece the change test decodes
        // (64 KiB), with the longest value a file may hold.
        doc.MajorItem = QString(XmlValueLimit::MaxValueBytes, QLatin1Char('M'));
        QVERIFY(SaveDocument(doc, doc.FileName, error));
        QVERIFY(!DocumentChanged(doc));
        QVERIFY(QFile::remove(doc.FileName));
        QVERIFY(DocumentChanged(doc)); // the file has gone
    }

    // A document opened and left alone is unchanged, whatever blanks around
    // its texts the file held (the reader trims them): the plot of a study,
    // whose axis units are " ", a padded user text, title or label.
    void openedDocumentIsUnchanged_data()
    {
        QTest::addColumn<int>("field");
        QTest::newRow("axis units of a study plot") << 0;
        QTest::newRow("user text ending in a blank") << 1;
        QTest::newRow("padded title") << 2;
        QTest::newRow("padded tick label") << 3;
        QTest::newRow("line units") << 4;
    }
    void openedDocumentIsUnchanged()
    {
        QFETCH(int, field);
        PlotDocument doc = PlotDocumentSamples::TimeSeries();
        switch (field) {
        case 0:
            doc.PlotInfo.LeftAxis.Units = QStringLiteral(" ");
            break;
        case 1:
            doc.UserText = QStringLiteral("Seen by the team ");
            break;
        case 2:
            doc.UserTitle = QStringLiteral("  Headache ");
            break;
        case 3:
            doc.PlotInfo.LeftAxis.YLabel
                = QStringList {QStringLiteral(" 100"), QStringLiteral(" 50")};
            break;
        default:
            doc.TimeSeriesLines(0, 1).Units = QStringLiteral(" ");
            break;
        }
        QTemporaryDir here;
        doc.FileName = here.filePath(QStringLiteral("padded.TS"));
        QString error;
        QVERIFY(SaveDocument(doc, doc.FileName, error));
        PlotDocument opened;
        PlotDocumentFile::ReadError readError;
        QVERIFY(OpenDocument(doc.FileName, opened, readError));
        QVERIFY(!DocumentChanged(opened));
        // An edit of the opened document is still a change.
        opened.TimeSeriesLines(0, 1).Colour ^= 1;
        QVERIFY(DocumentChanged(opened));
    }

    void documentWithoutFileIsChangedWhenItHasLines()
    {
        PlotDocument doc;
        QVERIFY(!DocumentChanged(doc));
        doc.TimeSeriesCount[1] = 1;
        doc.TimeSeriesLines.resize(1);
        QVERIFY(DocumentChanged(doc));
    }

    // A save that fails keeps the previous file whole and says why.
    void failedSaveKeepsTheOldFile()
    {
        const QString path = dir.filePath(QStringLiteral("keep.TS"));
        PlotDocument doc = PlotDocumentSamples::TimeSeries();
        QString error;
        QVERIFY(SaveDocument(doc, path, error));
        const QByteArray old = TestEnvironment::readFile(path);
        doc.UserTitle = QStringLiteral("Changed");
        SetCommitHook([](const QString&) { return QStringLiteral("No space left on device"); });
        QVERIFY(!SaveDocument(doc, path, error));
        QCOMPARE(error, QStringLiteral("No space left on device"));
        QCOMPARE(TestEnvironment::readFile(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("keep.TS")});
        // A path that cannot be written at all.
        QVERIFY(!SaveDocument(doc, dir.path(), error));
        QVERIFY(!error.isEmpty());
    }

    // A full disk at a write or at the sync keeps the previous document byte
    // for byte, leaves no temporary, and gives the reason.
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("write") << "write";
        QTest::newRow("sync") << "sync";
    }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(QString, step);
        QTemporaryDir own;
        const QString path = own.filePath(QStringLiteral("full.TS"));
        PlotDocument doc = PlotDocumentSamples::TimeSeries();
        QString error;
        QVERIFY(SaveDocument(doc, path, error));
        const QByteArray old = TestEnvironment::readFile(path);
        doc.UserTitle = QStringLiteral("Changed");
        FileLayer::SetHook([&](const QString& operation, const QString& p) {
            return operation == step && p == path ? ENOSPC : 0;
        });
        QVERIFY(!SaveDocument(doc, path, error));
        QCOMPARE(error, QStringLiteral("Disk full"));
        QCOMPARE(TestEnvironment::readFile(path), old);
        QCOMPARE(QDir(own.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList {QStringLiteral("full.TS")});
    }

    // A document saved to a name that is no regular file (a FIFO, a link to a device, a
    // folder) is not saved, and what is there stays as it was; through a link to a file it
    // is saved where the link points.
    void saveToWhatIsNoFile_data() { NotAFile::AddRows(true); }
    void saveToWhatIsNoFile()
    {
        QFETCH(int, kind);
        QTemporaryDir own;
        const QString path = own.filePath(QStringLiteral("plot.TS"));
        MAKE_NOT_A_FILE(NotAFile::Kind(kind), path, "<old/>");
        const QByteArray before = NotAFile::State(path);
        const PlotDocument doc = PlotDocumentSamples::TimeSeries();
        QString error;
        const bool saved = SaveDocument(doc, path, error);
        if (NotAFile::Kind(kind) == NotAFile::Kind::FileLink) {
            QVERIFY(saved);
            QVERIFY(QFileInfo(path).isSymLink());
            QVERIFY(TestEnvironment::readFile(path) != "<old/>");
            return;
        }
        QVERIFY(!saved);
        QCOMPARE(error, QStringLiteral("it is not a regular file"));
        QCOMPARE(NotAFile::State(path), before);
    }

    void openingReadsTheFileOrChangesNothing()
    {
        const QString path = dir.filePath(QStringLiteral("open.SP"));
        PlotDocument saved = PlotDocumentSamples::Scatter();
        saved.FileName = path; // the file names itself, as Save As makes it
        QString saveError;
        QVERIFY(SaveDocument(saved, path, saveError));
        PlotDocument doc;
        PlotDocumentFile::ReadError error;
        QVERIFY(OpenDocument(path, doc, error));
        QCOMPARE(doc.FileName, path);
        QVERIFY(doc.PlotInfo.ScatterGraph);
        QVERIFY(!DocumentChanged(doc));

        PlotDocument untouched;
        untouched.UserTitle = QStringLiteral("before");
        QVERIFY(!OpenDocument(dir.filePath(QStringLiteral("missing.TS")), untouched, error));
        QCOMPARE(error.Number, int(PlotDocumentFile::ErrorFileAccess));
        const QString text = dir.filePath(QStringLiteral("text.TS"));
        TestEnvironment::writeFile(text, "not a plot\n");
        QVERIFY(!OpenDocument(text, untouched, error));
        QCOMPARE(untouched.UserTitle, QStringLiteral("before"));
        QVERIFY(untouched.FileName.isEmpty());
    }

    void suggestedNamesAndCaptions()
    {
        PlotDocument doc;
        doc.UserTitle = QStringLiteral("Drug A/B: 2001");
        QCOMPARE(SuggestedFileName(doc), QStringLiteral("Drug AB 2001"));
        QCOMPARE(doc.UserTitle, QStringLiteral("Drug A/B: 2001"));
        doc.UserTitle = QStringLiteral("  ");
        doc.Site.Name = QStringLiteral("North:Site");
        QCOMPARE(SuggestedFileName(doc), QStringLiteral("NorthSite"));

        doc.FileName = QStringLiteral("/plots/x.SP");
        doc.PlotInfo.ScatterGraph = true;
        QCOMPARE(DocumentCaption(doc), QStringLiteral("Scatter Plot: x.SP"));
        QCOMPARE(DocumentKind(doc), QStringLiteral("Scatter Plot"));
        QCOMPARE(DocumentExtension(doc), QStringLiteral("SP"));
        doc.PlotInfo.ScatterGraph = false;
        doc.FileName = QStringLiteral("/plots/y.TS");
        QCOMPARE(DocumentCaption(doc), QStringLiteral("Time Series: y.TS"));
        QCOMPARE(DocumentKind(doc), QStringLiteral("Time Series Plot"));
    }
};

QTEST_GUILESS_MAIN(tst_PlotDocumentStore)
#include "tst_PlotDocumentStore.moc"
