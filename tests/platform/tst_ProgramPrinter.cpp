// Tests of the program's printer: which printer it is, and PDF documents that
// are whole or not there at all.
#include "NotAFile.h"
#include "TestEnvironment.h"
#include "platform/DrawingSurface.h"
#include "platform/FileLayer.h"
#include "platform/ProgramPrinter.h"
#include "platform/ScriptedPrompts.h"
#include "platform/StudyFileGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

class tst_ProgramPrinter : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void selection_data();
    void selection();
    void pdfDocumentIsWrittenWhole();
    void cancelledFileDialogPrintsNothing();
    void abortLeavesNoFile();
    void failedPdfKeepsTheOldFile_data();
    void failedPdfKeepsTheOldFile();
    void printToWhatIsNoFile_data();
    void printToWhatIsNoFile();
    void printToTheOpenStudyIsRefused();
    void killedPrintsAreCleanedUp();
    void pdfFileHasOrdinaryPermissions_data();
    void pdfFileHasOrdinaryPermissions();
    void landscapeAndPaper();

private:
    std::unique_ptr<QTemporaryDir> dir;
};

void tst_ProgramPrinter::init()
{
    dir = std::make_unique<QTemporaryDir>();
    ProgramPrinter::setSystem({});
}

void tst_ProgramPrinter::cleanup()
{
    FileLayer::SetHook({});
    ProgramPrinter::setSystem({});
    ProgramPrinter::instance().select(ProgramPrinter::pdfPrinterTitle());
}

// Installed printers "Laser", "Ink"; which one a name selects.
void tst_ProgramPrinter::selection_data()
{
    QTest::addColumn<QString>("systemDefault");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("selected"); // "" = the PDF printer
    QTest::newRow("installed name") << "Laser"
                                    << "Ink"
                                    << "Ink";
    QTest::newRow("gone: the system default") << "Laser"
                                              << "Gone"
                                              << "Laser";
    QTest::newRow("gone, no system default: PDF") << ""
                                                  << "Gone"
                                                  << "";
    QTest::newRow("empty: the default") << "Ink"
                                        << ""
                                        << "Ink";
    QTest::newRow("the PDF printer by its title") << "Laser"
                                                  << "PDF file"
                                                  << "";
    QTest::newRow("name differing in case is another printer") << ""
                                                               << "laser"
                                                               << "";
}

void tst_ProgramPrinter::selection()
{
    QFETCH(QString, systemDefault);
    QFETCH(QString, asked);
    QFETCH(QString, selected);
    ProgramPrinter::System system;
    system.installed = [] { return QStringList {"Laser", "Ink"}; };
    system.defaultPrinter = [systemDefault] { return systemDefault; };
    ProgramPrinter::setSystem(system);
    ProgramPrinter& printer = ProgramPrinter::instance();
    printer.select(asked);
    QCOMPARE(printer.printerName(), selected);
    QCOMPARE(printer.printsToFile(), selected.isEmpty());
    QCOMPARE(printer.deviceName(), selected.isEmpty() ? QStringLiteral("PDF file") : selected);
}

void tst_ProgramPrinter::pdfDocumentIsWrittenWhole()
{
    ProgramPrinter& printer = ProgramPrinter::instance();
    printer.select(ProgramPrinter::pdfPrinterTitle());
    ScriptedPrompts prompts;
    const QString target = dir->filePath("out"); // ".pdf" is added
    QFile::remove(target + ".pdf");
    prompts.chooseFile(target);
    QString error;
    QVERIFY(printer.begin(&error));
    QCOMPARE(prompts.fileRequests.size(), 1);
    QCOMPARE(prompts.fileRequests[0].kind, Prompt::FileDialogKind::Save);
    printer.surface().setCurrentX(1440);
    printer.surface().setCurrentY(1440);
    printer.surface().print(QStringLiteral("Page one"));
    // Nothing under the chosen name until the document is whole.
    QVERIFY(!QFile::exists(target + ".pdf"));
    QVERIFY(printer.newPage(&error));
    printer.surface().print(QStringLiteral("Page two"));
    QVERIFY(printer.end(&error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QFile pdf(target + ".pdf");
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    QCOMPARE(
        bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "),
        2);
    // Only the PDF is left in the folder.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"out.pdf"});
}

void tst_ProgramPrinter::cancelledFileDialogPrintsNothing()
{
    ProgramPrinter& printer = ProgramPrinter::instance();
    printer.select(ProgramPrinter::pdfPrinterTitle());
    ScriptedPrompts prompts; // no file chosen: Cancel
    QString error = QStringLiteral("x");
    QVERIFY(!printer.begin(&error));
    QVERIFY(error.isEmpty());
    QVERIFY(!printer.isPrinting());
}

void tst_ProgramPrinter::abortLeavesNoFile()
{
    ProgramPrinter& printer = ProgramPrinter::instance();
    printer.select(ProgramPrinter::pdfPrinterTitle());
    ScriptedPrompts prompts;
    const QString target = dir->filePath("kept.pdf");
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier");
    old.close();
    prompts.chooseFile(target);
    prompts.answer(Prompt::Yes); // replace it
    QVERIFY(printer.begin(nullptr));
    printer.surface().print(QStringLiteral("half a job"));
    printer.abort();
    QVERIFY(!printer.isPrinting());
    // The file that was there stays as it was; no partial file is left.
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("earlier"));
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"kept.pdf"});
}

void tst_ProgramPrinter::failedPdfKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("step"); // the file-layer step that fails
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    QTest::newRow("full disk while writing") << "write" << int(ENOSPC) << "Disk full";
    QTest::newRow("full disk at the sync") << "sync" << int(ENOSPC) << "Disk full";
    QTest::newRow("device error") << "write" << int(EIO) << "Device I/O error";
}

// A PDF that did not reach the disk whole is not put in place: the earlier file
// stays byte for byte, nothing is left beside it, and end() says why.
void tst_ProgramPrinter::failedPdfKeepsTheOldFile()
{
    QFETCH(QString, step);
    QFETCH(int, error);
    QFETCH(QString, reason);
    ProgramPrinter& printer = ProgramPrinter::instance();
    printer.select(ProgramPrinter::pdfPrinterTitle());
    ScriptedPrompts prompts;
    const QString target = dir->filePath("tables.pdf");
    const QByteArray old = "%PDF-1.4 the user's good document";
    QVERIFY(TestEnvironment::writeFile(target, old));
    prompts.chooseFile(target);
    prompts.answer(Prompt::Yes); // replace it
    FileLayer::SetHook([=](const QString& operation, const QString& path) {
        return path == target && operation == step ? error : 0;
    });
    QString failure;
    QVERIFY(printer.begin(&failure));
    for (int page = 0; page < 40; ++page) {
        if (page > 0)
            QVERIFY(printer.newPage(&failure));
        printer.surface().setCurrentX(1440);
        printer.surface().setCurrentY(1440);
        for (int line = 0; line < 40; ++line)
            printer.surface().print(
                QStringLiteral("Page %1 line %2 of a long table").arg(page).arg(line));
    }
    QVERIFY(!printer.end(&failure));
    FileLayer::SetHook({});
    QVERIFY(!printer.isPrinting());
    QCOMPARE(failure,
        QStringLiteral("The file %1 cannot be written: %2")
            .arg(QDir::toNativeSeparators(target), reason));
    QCOMPARE(TestEnvironment::readFile(target), old);
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"tables.pdf"});
}

void tst_ProgramPrinter::printToWhatIsNoFile_data()
{
    NotAFile::AddRows(true);
}

// Print to File into a name that is no regular file (a FIFO, a link to a device node, a
// folder) is refused at once, saying why, before any question about replacing it, and the
// dialog comes back; the node stays as it was. A link to a file is printed through once
// the user said to replace it, the link kept.
void tst_ProgramPrinter::printToWhatIsNoFile()
{
    QFETCH(int, kind);
    ProgramPrinter& printer = ProgramPrinter::instance();
    printer.select(ProgramPrinter::pdfPrinterTitle());
    ScriptedPrompts prompts;
    QTemporaryDir folder;
    const QString target = folder.filePath("graphs.pdf");
    MAKE_NOT_A_FILE(NotAFile::Kind(kind), target, "%PDF-1.4 the user's document");
    const QByteArray before = NotAFile::State(target);
    prompts.chooseFile(target);
    QString failure;
    if (NotAFile::Kind(kind) == NotAFile::Kind::FileLink) {
        prompts.answer(Prompt::Yes);
        QVERIFY(printer.begin(&failure));
        printer.surface().print(QStringLiteral("Page one"));
        QVERIFY(printer.end(&failure));
        QVERIFY(QFileInfo(target).isSymLink());
        QVERIFY(TestEnvironment::readFile(target).startsWith("%PDF"));
        QVERIFY(TestEnvironment::readFile(target) != "%PDF-1.4 the user's document");
        return;
    }
    QVERIFY(!printer.begin(&failure)); // the dialog again, then Cancel
    QVERIFY(!printer.isPrinting());
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown[0].icon, Prompt::Icon::Exclamation);
    QCOMPARE(prompts.shown[0].text,
        QStringLiteral("The file %1 cannot be replaced: it is not a regular file.\r\nPlease "
                       "choose another name.")
            .arg(target));
    QCOMPARE(prompts.fileRequests.size(), 2);
    QCOMPARE(prompts.fileRequests[1].fileName, QStringLiteral("graphs.pdf"));
    QCOMPARE(NotAFile::State(target), before);
}

// Print to File onto a link to the open study's file is refused as it is
// chosen, naming the study, which stays byte for byte.
void tst_ProgramPrinter::printToTheOpenStudyIsRefused()
{
    ProgramPrinter& printer = ProgramPrinter::instance();
    printer.select(ProgramPrinter::pdfPrinterTitle());
    ScriptedPrompts prompts;
    QTemporaryDir folder;
    const QString study = folder.filePath("study.vxs");
    QVERIFY(TestEnvironment::writeFile(study, "the study"));
    const QString target = folder.filePath("graphs.pdf");
    QVERIFY(QFile::link(study, target));
    struct stat info { };
    QCOMPARE(::stat(QFile::encodeName(study).constData(), &info), 0);
    StudyFileGuard::Hold(study, info.st_dev, info.st_ino);
    const auto release
        = qScopeGuard([&info] { StudyFileGuard::Release(info.st_dev, info.st_ino); });
    prompts.chooseFile(target);
    QString failure;
    QVERIFY(!printer.begin(&failure)); // the dialog comes back, and is cancelled
    QVERIFY(!printer.isPrinting());
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown.first().text,
        QStringLiteral("The file %1 cannot be replaced: it is the file of the open study "
                       "%2.\r\nPlease choose another name.")
            .arg(target, study));
    QCOMPARE(prompts.fileRequests.size(), 2);
    QCOMPARE(TestEnvironment::readFile(study), QByteArray("the study"));
    QVERIFY(QFileInfo(target).isSymLink());
}

// Prints that were killed left their hidden temporaries beside the user's
// files; the next print into that folder removes those of the program's own
// name whose writer is gone, and nothing else: a hidden file of the user's
// stays whatever its name and content.
void tst_ProgramPrinter::killedPrintsAreCleanedUp()
{
    ProgramPrinter& printer = ProgramPrinter::instance();
    printer.select(ProgramPrinter::pdfPrinterTitle());
    ScriptedPrompts prompts;
    const QStringList stale {".graphs.pdf.vigitrax-part-x7k2q0", ".new.pdf.vigitrax-part-a1b2c3"};
    for (const QString& name : stale)
        QVERIFY(TestEnvironment::writeFile(dir->filePath(name), "%PDF-1.4\n% cut off"));
    // Being written by another print: locked by its writer.
    const QString live = dir->filePath(".tables.pdf.vigitrax-part-000000");
    QVERIFY(TestEnvironment::writeFile(live, "%PDF-1.4\n% being written"));
    const int held = ::open(QFile::encodeName(live).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    const auto letGo = qScopeGuard([held] { ::close(held); });
    QVERIFY(::flock(held, LOCK_EX) == 0);
    // The user's own, empty or a PDF, in names a partial PDF once had.
    const QStringList users {
        ".diary.pdf.bak", ".graphs.pdf.x7k2q", ".empty.pdf.zz9", ".tables.pdf.part-0a1b2c"};
    for (const QString& name : users)
        QVERIFY(TestEnvironment::writeFile(
            dir->filePath(name), name.startsWith(".empty") ? "" : "%PDF-1.4 mine"));
    prompts.chooseFile(dir->filePath("new.pdf"));
    QString failure;
    QVERIFY(printer.begin(&failure));
    printer.surface().print(QStringLiteral("one page"));
    QVERIFY2(printer.end(&failure), qPrintable(failure));
    QStringList expected = users;
    expected << ".tables.pdf.vigitrax-part-000000"
             << "new.pdf";
    expected.sort();
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

void tst_ProgramPrinter::pdfFileHasOrdinaryPermissions_data()
{
    QTest::addColumn<bool>("replacing");
    QTest::newRow("a new file: as any new file") << false;
    QTest::newRow("over a file: its permissions") << true;
}

void tst_ProgramPrinter::pdfFileHasOrdinaryPermissions()
{
    QFETCH(bool, replacing);
    const QString target = dir->filePath("shared.pdf");
    QFile::Permissions expected;
    if (replacing) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        expected = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
            | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(target, expected));
    } else {
        QFile probe(dir->filePath("probe"));
        QVERIFY(probe.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        expected = probe.permissions();
        probe.remove();
    }
    ProgramPrinter& printer = ProgramPrinter::instance();
    printer.select(ProgramPrinter::pdfPrinterTitle());
    ScriptedPrompts prompts;
    prompts.chooseFile(target);
    if (replacing)
        prompts.answer(Prompt::Yes);
    QVERIFY(printer.begin(nullptr));
    printer.surface().print(QStringLiteral("for the team"));
    QVERIFY(printer.end(nullptr));
    QCOMPARE(QFile::permissions(target), expected);
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"shared.pdf"});
}

void tst_ProgramPrinter::landscapeAndPaper()
{
    ProgramPrinter& printer = ProgramPrinter::instance();
    printer.select(ProgramPrinter::pdfPrinterTitle());
    printer.setPaperKey(QStringLiteral("Letter"));
    printer.setOrientation(1);
    QCOMPARE(printer.paperSize(), QSizeF(12240, 15840));
    // A PDF page is printable to its edges.
    QCOMPARE(qRound(printer.surface().width()), 12240);
    printer.setOrientation(2);
    QCOMPARE(printer.orientation(), 2);
    QCOMPARE(printer.paperSize(), QSizeF(15840, 12240));
    QCOMPARE(qRound(printer.surface().width()), 15840);

    ProgramPrinter::System stiff;
    stiff.canTurn = [](const QString&) { return false; };
    ProgramPrinter::setSystem(stiff);
    printer.setOrientation(2);
    QCOMPARE(printer.orientation(), 1);
}

QTEST_MAIN(tst_ProgramPrinter)
#include "tst_ProgramPrinter.moc"
