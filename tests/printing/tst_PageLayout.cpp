// Tests of the page layout of the store and the selection list files.
#include "TestEnvironment.h"
#include "app/FileUtils.h"
#include "app/INISettings.h"
#include "printing/PageLayout.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

// Each test function gets a fresh settings path and directory, so the layout values and selection
// files of one never reach another.
class tst_PageLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init();
    void pageLayoutDefaults();
    void selectionsRoundTrip();
    void loadMatchesTrimmedIgnoringCase();
    void emptySelectionRemovesTheFile();
    void failedSaveKeepsTheOldSelection();

private:
    // Held by pointer so init can replace it before each test function, deleting the previous
    // directory and its files.
    std::unique_ptr<QTemporaryDir> dir;
};

void tst_PageLayout::init()
{
    dir = std::make_unique<QTemporaryDir>();
    // Settings in INI format are redirected into the temporary directory, so the defaults read
    // below are not the user's own.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir->filePath("settings"));
}

void tst_PageLayout::pageLayoutDefaults()
{
    GraphPageLayout layout = Settings::ReadPageLayout();
    QCOMPARE(layout.GraphsPerPage, 0);
    QCOMPARE(layout.Orientation, 0);
    QCOMPARE(layout.GraphsAcross, 1);
    QCOMPARE(layout.GraphsDown, 3);
    // Values come from the named section. Without a name, ReadPageLayout reads "PageLayout", so
    // the value saved in "PowerPageLayout" shows only when that section is asked for.
    INISettings::SaveINISetting("PageLayout", "GraphsPerPage", "4");
    INISettings::SaveINISetting("PowerPageLayout", "GraphsDown", "2");
    QCOMPARE(Settings::ReadPageLayout().GraphsPerPage, 4);
    QCOMPARE(Settings::ReadPageLayout(QStringLiteral("PowerPageLayout")).GraphsDown, 2);
}

void tst_PageLayout::selectionsRoundTrip()
{
    const QString file = dir->filePath("inter.sel");
    QVERIFY(Settings::SaveListSelections(file, {"Headache", "Nausea", "Rash"}));
    // Entries are written one to a line, in the given order, each ended by CR LF.
    QCOMPARE(TestEnvironment::readFile(file), QByteArray("Headache\r\nNausea\r\nRash\r\n"));
    const QStringList entries {"Dizziness", "Headache", "Nausea", "Rash"};
    QList<bool> chosen;
    Settings::LoadListSelections(file, entries, chosen);
    // An entry the file does not name, Dizziness, stays false.
    QCOMPARE(chosen, (QList<bool> {false, true, true, true}));
}

void tst_PageLayout::loadMatchesTrimmedIgnoringCase()
{
    const QString file = dir->filePath("intra.sel");
    // Matching trims blanks and ignores case. It accepts LF and CR LF endings and an unterminated
    // last line, and ignores names not in the list.
    QVERIFY(TestEnvironment::writeFile(file, "  headache  \r\nUnknown\nRASH"));
    const QStringList entries {"Headache", "Nausea", "Rash"};
    // Loading only sets flags; an entry already chosen stays chosen even when the file does not
    // name it.
    QList<bool> chosen {false, true, false}; // kept
    Settings::LoadListSelections(file, entries, chosen);
    QCOMPARE(chosen, (QList<bool> {true, true, true}));
    QList<bool> untouched {false, false, false};
    // A file that does not exist leaves every flag as it was.
    Settings::LoadListSelections(dir->filePath("missing.sel"), entries, untouched);
    QCOMPARE(untouched, (QList<bool> {false, false, false}));
}

void tst_PageLayout::emptySelectionRemovesTheFile()
{
    const QString file = dir->filePath("inter.sel");
    QVERIFY(TestEnvironment::writeFile(file, "Old\r\n"));
    // Saving an empty list counts as success and deletes the file.
    QVERIFY(Settings::SaveListSelections(file, {}));
    QVERIFY(!QFile::exists(file));
}

// A selection that cannot be written keeps the one saved before (it used to be
// removed) and says why.
void tst_PageLayout::failedSaveKeepsTheOldSelection()
{
    const QString file = dir->filePath("intra.sel");
    QVERIFY(TestEnvironment::writeFile(file, "Headache\r\n"));
    // Every write to this path fails with ENOSPC; other operations and paths go through.
    FileUtils::SetFileLayerHook([&](const QString& operation, const QString& path) {
        return operation == QLatin1String("write") && path == file ? ENOSPC : 0;
    });
    QString reason;
    const bool saved = Settings::SaveListSelections(file, {"Nausea", "Rash"}, &reason);
    // Removed before the checks, since a failing check returns at once and would leave the hook
    // installed for later tests.
    FileUtils::SetFileLayerHook({});
    QVERIFY(!saved);
    QCOMPARE(reason, QStringLiteral("Disk full"));
    QCOMPARE(TestEnvironment::readFile(file), QByteArray("Headache\r\n"));
    // Listing hidden files too shows that no temporary or partly written file is left beside the
    // old one.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"intra.sel"});
}

QTEST_MAIN(tst_PageLayout)
#include "tst_PageLayout.moc"
