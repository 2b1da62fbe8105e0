// tst_SaveName: the name chosen in a save dialog, refused at once where it is
// no file.
#include "NotAFile.h"
#include "TestEnvironment.h"
#include "platform/SaveName.h"
#include "platform/ScriptedPrompts.h"

#include <QTemporaryDir>
#include <QTest>

class tst_SaveName : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void whatIsNoFileIsRefusedAtOnce_data();
    void whatIsNoFileIsRefusedAtOnce();
    void anExistingFileIsAskedAbout_data();
    void anExistingFileIsAskedAbout();
};

void tst_SaveName::whatIsNoFileIsRefusedAtOnce_data()
{
    NotAFile::AddRows();
}

// A FIFO, a link to a device or a folder at the name chosen: refused at once,
// saying why, never asked about replacing it (a Yes could only bring the
// refusal later); the dialog comes back holding that name, and the next name
// is taken.
void tst_SaveName::whatIsNoFileIsRefusedAtOnce()
{
    QFETCH(int, kind);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("settings.fmt"));
    MAKE_NOT_A_FILE(NotAFile::Kind(kind), target);
    ScriptedPrompts prompts;
    prompts.chooseFile(target);
    prompts.chooseFile(dir.filePath(QStringLiteral("other")));
    Prompt::FileRequest request;
    request.kind = Prompt::FileDialogKind::Save;
    request.title = QStringLiteral("Save Settings");
    QCOMPARE(SaveName::Choose(request, QStringLiteral("fmt")), dir.filePath("other.fmt"));
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown[0].title, QStringLiteral("Save Settings"));
    QCOMPARE(prompts.shown[0].icon, Prompt::Icon::Exclamation);
    QCOMPARE(prompts.shown[0].text,
        QStringLiteral("The file %1 cannot be replaced: it is not a regular file.\r\nPlease "
                       "choose another name.")
            .arg(target));
    QCOMPARE(prompts.fileRequests.size(), 2);
    QCOMPARE(prompts.fileRequests[1].fileName, QStringLiteral("settings.fmt"));
    QVERIFY(!prompts.fileRequests[1].overwritePrompt);
}

void tst_SaveName::anExistingFileIsAskedAbout_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes replaces it") << int(Prompt::Yes);
    QTest::newRow("No shows the dialog again") << int(Prompt::No);
}

// A regular file is replaced only after the question, whose default keeps it.
void tst_SaveName::anExistingFileIsAskedAbout()
{
    QFETCH(int, answer);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("plots.pdf"));
    QVERIFY(TestEnvironment::writeFile(target, "%PDF"));
    ScriptedPrompts prompts;
    prompts.chooseFile(dir.filePath(QStringLiteral("plots"))); // the extension is added
    prompts.answer(Prompt::Answer(answer));
    Prompt::FileRequest request;
    request.kind = Prompt::FileDialogKind::Save;
    request.title = QStringLiteral("Print to File");
    const QString chosen = SaveName::Choose(request, QStringLiteral("pdf"));
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown[0].text,
        QStringLiteral("The file %1 already exists.\r\nDo you want to replace it?").arg(target));
    QCOMPARE(prompts.shown[0].defaultButton, 2);
    QCOMPARE(chosen, answer == Prompt::Yes ? target : QString());
    QCOMPARE(prompts.fileRequests.size(), answer == Prompt::Yes ? 1 : 2);
}

QTEST_GUILESS_MAIN(tst_SaveName)
#include "tst_SaveName.moc"
