// Tests of the INI file reader and writer with Windows profile semantics.
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "platform/FileLayer.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cerrno>

// work is one folder shared by every slot. Each test writes files under it with names of its own,
// and read and write reuse one file across all their rows.
class tst_IniFile : public QObject {
    Q_OBJECT
private:
    WorkFolder work;

private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        // reset must succeed before any test writes below the folder.
        QVERIFY(work.reset());
        // Bare names resolve below HOME: keep them in this test's own folder
        // even when the executable is run by hand.
        qputenv("HOME", work.file("home").toLocal8Bit());
    }
    // Clearing the hook after every test keeps a failing test's hook from reaching the next one.
    void cleanup() { FileLayer::SetHook({}); }

    void read_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("expected");
        // One file serves every row. Its CR LF ends, comment lines, blank line and two sections
        // holding the same key cover the rules the rows check.
        const QByteArray file = "; comment line\r\n"
                                "[Main]\r\n"
                                "Plain=value\r\n"
                                "Spaced =   two words   \r\n"
                                "Quoted=\"a,b\"\r\n"
                                "Single='x'\r\n"
                                "Items=\"a,b\",\"c\"\r\n"
                                "Half=\"open\r\n"
                                "Empty=\r\n"
                                "Equals=a=b\r\n"
                                ";Hidden=no\r\n"
                                "\r\n"
                                "[Other]\r\n"
                                "Plain=other\r\n";
        QTest::newRow("plain") << file << "Main"
                               << "Plain" << true << "value";
        QTest::newRow("section and key ignore case") << file << "MAIN"
                                                     << "plain" << true << "value";
        QTest::newRow("key and value trimmed") << file << "Main"
                                               << "Spaced" << true << "two words";
        QTest::newRow("one pair of double quotes stripped") << file << "Main"
                                                            << "Quoted" << true << "a,b";
        QTest::newRow("single quotes stripped") << file << "Main"
                                                << "Single" << true << "x";
        // Only the first and last characters are stripped, so the inner quote-comma-quote stays in
        // the value.
        QTest::newRow("only the outer pair") << file << "Main"
                                             << "Items" << true << "a,b\",\"c";
        // A quote with no closing partner is kept as part of the value.
        QTest::newRow("unmatched quote kept") << file << "Main"
                                              << "Half" << true << "\"open";
        // The key is found with an empty value, so the default dflt is not returned.
        QTest::newRow("empty value is empty, not the default") << file << "Main"
                                                               << "Empty" << true << "";
        // The line splits at its first =, and everything after it is the value.
        QTest::newRow("value may hold =") << file << "Main"
                                          << "Equals" << true << "a=b";
        // A line starting with ; is a comment, so its key is not found and the default comes back.
        QTest::newRow("commented key missing") << file << "Main"
                                               << "Hidden" << false << "dflt";
        QTest::newRow("same key other section") << file << "other"
                                                << "PLAIN" << true << "other";
        QTest::newRow("missing section") << file << "None"
                                         << "Plain" << false << "dflt";
        QTest::newRow("LF line ends") << QByteArray("[A]\nk=v\n") << "a"
                                      << "K" << true << "v";
        QTest::newRow("CR line ends") << QByteArray("[A]\rk=v\r") << "a"
                                      << "K" << true << "v";
        // The file's bytes are not valid UTF-8, so they are read as Latin-1 and must give the same
        // text as the UTF-8 literal on the right.
        QTest::newRow("Latin-1 file") << QByteArray("[A]\r\nk=M\xe9ni\xe8re\r\n") << "A"
                                      << "k" << true << QString::fromUtf8("M\xc3\xa9ni\xc3\xa8re");
        // A UTF-8 byte order mark before the first section header is dropped, and the rest is read
        // as UTF-8.
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF[A]\r\nk=\xc3\xa9\r\n") << "A"
                                         << "k" << true << QString::fromUtf8("\xc3\xa9");
    }
    void read()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(bool, found);
        QFETCH(QString, expected);
        const QString file = work.file(QStringLiteral("read.ini"));
        QVERIFY(TestEnvironment::writeFile(file, content));
        // Starting from the opposite of the expected answer proves that ReadString sets the flag
        // on every row.
        bool wasFound = !found;
        QCOMPARE(
            IniFile::ReadString(file, section, key, QStringLiteral("dflt"), &wasFound), expected);
        QCOMPARE(wasFound, found);
    }

    void missingFileGivesDefault()
    {
        bool found = true;
        // found starts true, so the call must clear it for a missing file.
        QCOMPARE(IniFile::ReadString(work.file("none.ini"), "A", "k", "d", &found), QString("d"));
        QVERIFY(!found);
    }

    void reportsTheStrippedQuote()
    {
        const QString file = work.file(QStringLiteral("quote.ini"));
        QVERIFY(TestEnvironment::writeFile(file, "[A]\r\nd=\"x\"\r\ns='y'\r\nn=z\r\n"));
        QChar q;
        // The found pointer may be null, and the last argument receives the quote character that
        // was removed.
        QCOMPARE(IniFile::ReadString(file, "A", "d", "", nullptr, &q), QStringLiteral("x"));
        QCOMPARE(q, QChar('"'));
        QCOMPARE(IniFile::ReadString(file, "A", "s", "", nullptr, &q), QStringLiteral("y"));
        QCOMPARE(q, QChar('\''));
        QCOMPARE(IniFile::ReadString(file, "A", "n", "", nullptr, &q), QStringLiteral("z"));
        // An unquoted value leaves a null QChar.
        QVERIFY(q.isNull());
    }

    void write_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        // The comment, the blank line and the second section show that the rewrite keeps every
        // line it does not change.
        const QByteArray file = "; keep me\r\n[Main]\r\nA=1\r\nB=2\r\n\r\n[Other]\r\nA=3\r\n";
        QTest::newRow("new file") << QByteArray() << "Main"
                                  << "A"
                                  << "x" << QByteArray("[Main]\r\nA=x\r\n");
        // The key is matched without regard to case and written back in the caller's spelling, b,
        // in place of B=2.
        QTest::newRow("replace in place, other lines kept")
            << file << "main"
            << "b"
            << "new" << QByteArray("; keep me\r\n[Main]\r\nA=1\r\nb=new\r\n\r\n[Other]\r\nA=3\r\n");
        // The new key goes straight after B=2, before the blank line that ends the section.
        QTest::newRow("new key after the section's last line")
            << file << "MAIN"
            << "C"
            << "4"
            << QByteArray("; keep me\r\n[Main]\r\nA=1\r\nB=2\r\nC=4\r\n\r\n[Other]\r\nA=3\r\n");
        // A new section is appended after the last line, with no blank line before it.
        QTest::newRow("new section at the end")
            << file << "Third"
            << "Z"
            << "9"
            << QByteArray(
                   "; keep me\r\n[Main]\r\nA=1\r\nB=2\r\n\r\n[Other]\r\nA=3\r\n[Third]\r\nZ=9\r\n");
        // Every line written ends with CR LF, even when the file used LF.
        QTest::newRow("LF file rewritten with CR LF") << QByteArray("[A]\nk=1\n") << "A"
                                                      << "k"
                                                      << "2" << QByteArray("[A]\r\nk=2\r\n");
        // Non-ASCII values are stored as UTF-8 bytes.
        QTest::newRow("UTF-8 value")
            << QByteArray() << "A"
            << "k" << QString::fromUtf8("\xc3\xa9") << QByteArray("[A]\r\nk=\xc3\xa9\r\n");
    }
    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        const QString file = work.file(QStringLiteral("write.ini"));
        // Every row shares write.ini, so each one starts from no file or from its own before
        // bytes.
        QFile::remove(file);
        if (!before.isEmpty())
            QVERIFY(TestEnvironment::writeFile(file, before));
        QVERIFY(IniFile::WriteString(file, section, key, value));
        QCOMPARE(TestEnvironment::readFile(file), after);
        // Reading back must give the value just written.
        QCOMPARE(IniFile::ReadString(file, section, key, QStringLiteral("dflt")), value);
    }

    void writeFailsInAMissingPlace()
    {
        // A path below an ordinary file cannot be created.
        const QString blocker = work.file(QStringLiteral("blocker"));
        QVERIFY(TestEnvironment::writeFile(blocker, "x"));
        // Creating sub below a regular file fails, so WriteString must return false.
        QVERIFY(!IniFile::WriteString(blocker + "/sub/x.ini", "A", "k", "v"));
    }

    void removeKeyAndSection()
    {
        const QString file = work.file(QStringLiteral("remove.ini"));
        QVERIFY(TestEnvironment::writeFile(file, "[A]\r\nk=1\r\nj=2\r\n[B]\r\nk=3\r\n"));
        // Section and key are matched in any case.
        QVERIFY(IniFile::RemoveKey(file, "a", "K"));
        QCOMPARE(IniFile::Keys(file, "A"), QStringList({"j"}));
        QVERIFY(IniFile::RemoveSection(file, "a"));
        QCOMPARE(IniFile::Sections(file), QStringList({"B"}));
        // Removing a section drops its header and every key line in it, leaving only [B].
        QCOMPARE(TestEnvironment::readFile(file), QByteArray("[B]\r\nk=3\r\n"));
    }

    void resolvePath_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("expected"); // "<config>" stands for the configuration folder
        // A name with no folder goes to the configuration folder and gets .INI added.
        QTest::newRow("bare name gets .INI in the configuration folder") << "Formats"
                                                                         << "<config>/Formats.INI";
        QTest::newRow("bare name with extension") << "My.fmt"
                                                  << "<config>/My.fmt";
        // A full path without an extension gets .INI added but stays in its own folder.
        QTest::newRow("full path without extension") << "/data/x/Formats"
                                                     << "/data/x/Formats.INI";
        // Only a dot in the last part of the path counts as an extension.
        QTest::newRow("dot in folder only") << "/data/v1.2/Formats"
                                            << "/data/v1.2/Formats.INI";
        QTest::newRow("full path kept") << "/data/x/a.ini"
                                        << "/data/x/a.ini";
    }
    void resolvePath()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, expected);
        // The configuration folder is only known at run time, so the expected path is built from
        // it.
        expected.replace("<config>", IniFile::ConfigFolder());
        QCOMPARE(IniFile::ResolvePath(fileName), expected);
    }

    void bareNameWritesInTheConfigurationFolder()
    {
        // Writing through a bare name must leave Formats.INI in the configuration folder.
        QVERIFY(IniFile::WriteString(QStringLiteral("Formats"), "DataFormat", "Name", "x"));
        QVERIFY(QFile::exists(IniFile::ConfigFolder() + "/Formats.INI"));
        // The configuration folder ends in a fixed two-level folder. Because HOME was moved in
        // initTestCase, it lies below this test's folder.
        QVERIFY(IniFile::ConfigFolder().endsWith("/Arbelon Systems/Vigitrax"));
        QVERIFY(IniFile::ConfigFolder().startsWith(work.path()));
    }

    void fileNameMatchesWithoutRegardToCase()
    {
        const QString lower = work.file(QStringLiteral("mixed.ini"));
        QVERIFY(TestEnvironment::writeFile(lower, "[A]\r\nk=lower\r\n"));
        // An existing file whose name differs only in case is chosen over the spelling asked for.
        QCOMPARE(IniFile::ResolvePath(work.file(QStringLiteral("MIXED.INI"))), lower);
        QCOMPARE(IniFile::ReadString(work.file(QStringLiteral("Mixed.Ini")), "A", "k", "d"),
            QString("lower"));
        // Writing through another spelling updates the same file.
        QVERIFY(IniFile::WriteString(work.file(QStringLiteral("MIXED")), "A", "k", "upper"));
        QCOMPARE(IniFile::ReadString(lower, "A", "k", "d"), QString("upper"));
        // No second, upper-case file is created.
        QVERIFY(!QFile::exists(work.file(QStringLiteral("MIXED.INI"))));
    }

    // A file that cannot be rewritten keeps every byte it had, and says why.
    void failedWriteKeepsTheFile_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("a write") << "write";
        QTest::newRow("the sync") << "sync";
    }
    // Each row makes one named step fail with ENOSPC, for this file only.
    void failedWriteKeepsTheFile()
    {
        QFETCH(QString, step);
        const QString file = work.file("kept.ini");
        const QByteArray old = "; a comment\r\n[Main]\r\nKey=old\r\n[Other]\r\nA=1\r\n";
        QVERIFY(TestEnvironment::writeFile(file, old));
        // The hook gets each operation's name and path. Returning an errno makes that operation
        // fail with it, and 0 lets it run.
        FileLayer::SetHook([&](const QString& operation, const QString& p) {
            return operation == step && p == file ? ENOSPC : 0;
        });
        QString reason;
        QVERIFY(!IniFile::WriteString(file, "Main", "Key", "new", &reason));
        // The errno is turned into a readable reason for the caller.
        QCOMPARE(reason, QStringLiteral("Disk full"));
        // Removing a section rewrites the file too, so the same step fails.
        QVERIFY(!IniFile::RemoveSection(file, "Main", &reason));
        FileLayer::SetHook({});
        QCOMPARE(TestEnvironment::readFile(file), old);
        // The match takes in hidden files, so any other file with kept in its name left by the
        // failed calls would show up.
        QCOMPARE(QDir(work.path()).entryList({"*kept*"}, QDir::Files | QDir::Hidden),
            QStringList {"kept.ini"});
    }
};

QTEST_GUILESS_MAIN(tst_IniFile)
#include "tst_IniFile.moc"
