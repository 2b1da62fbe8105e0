// Tests of the file and folder utilities: path splitting, unique names,
// line reading with any line end, and failures reported through the prompt
// service (driven by the file-layer hook).
#include "NotAFile.h"
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "app/FileUtils.h"
#include "platform/FileErrors.h"
#include "platform/ScriptedPrompts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace FileUtils;

class tst_FileUtils : public QObject {
    Q_OBJECT
private:
    // Shared by every test and reset only once, in initTestCase, so files one test leaves here are
    // still present in the next; each test writes the names it relies on before using them.
    WorkFolder work;

private slots:
    // Runs once before the first test: sets up the test environment, then empties the shared work
    // folder.
    void initTestCase()
    {
        TestEnvironment::init();
        QVERIFY(work.reset());
    }
    // Runs after every test function and data row. The hooks installed below capture locals such
    // as calls and left by reference, so leaving one installed would make later file operations
    // fail and would read variables that no longer exist.
    void cleanup() { SetFileLayerHook({}); }

    // Each row gives a path and the four expected results of splitting it: folder with trailing
    // separator, name, extension after the last dot, and the path without that extension.
    void pathParts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("stripped");
        // A name without any folder is placed in "./", not in an empty folder.
        QTest::newRow("bare name") << "report.txt"
                                   << "./"
                                   << "report.txt"
                                   << "txt"
                                   << "report";
        // A path ending in a separator has an empty name and extension, and stripping leaves it
        // unchanged.
        QTest::newRow("ends in separator") << "/data/in/"
                                           << "/data/in/"
                                           << ""
                                           << ""
                                           << "/data/in/";
        // The extension is taken after the last dot anywhere in the path, so here it is
        // "dir/file". Stripping only cuts a dot inside the name part, so the path comes back
        // whole.
        QTest::newRow("dot in folder only") << "/my.dir/file"
                                            << "/my.dir/"
                                            << "file"
                                            << "dir/file"
                                            << "/my.dir/file";
        QTest::newRow("full path") << "/in/reports.txt"
                                   << "/in/"
                                   << "reports.txt"
                                   << "txt"
                                   << "/in/reports";
        // Only the last dot counts: "b.tar.gz" gives extension "gz" and keeps ".tar" when
        // stripped.
        QTest::newRow("two dots") << "/a/b.tar.gz"
                                  << "/a/"
                                  << "b.tar.gz"
                                  << "gz"
                                  << "/a/b.tar";
        // Only the name result is trimmed of blanks. The extension keeps its trailing blank and
        // the stripped path keeps the leading one.
        QTest::newRow("name trimmed of blanks") << "/a/ x.txt "
                                                << "/a/"
                                                << "x.txt"
                                                << "txt "
                                                << "/a/ x";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << ""
                               << "";
        // An all-blank path has no folder, and its blanks are returned as the name unchanged.
        QTest::newRow("blank") << "   "
                               << ""
                               << "   "
                               << ""
                               << "   ";
    }
    void pathParts()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, stripped);
        QCOMPARE(GetFolderOfPath(path), folder);
        QCOMPARE(GetFileNameOfPath(path), name);
        QCOMPARE(GetFileExtension(path), extension);
        QCOMPARE(StripFileExtension(path), stripped);
    }

    // A path naming an existing folder, with or without a trailing separator, comes back as that
    // folder itself plus "/", not as its parent.
    void folderOfAnExistingFolder()
    {
        QCOMPARE(GetFolderOfPath(work.path()), work.path() + "/");
        QCOMPARE(GetFolderOfPath(work.path() + "/"), work.path() + "/");
    }

    void driveLetterAndIllegalCharacters()
    {
        // The drive letter is the text before a colon. A path without one gives a null QString.
        QCOMPARE(GetDriveLetter("C:/data"), QString("C"));
        QCOMPARE(GetDriveLetter("/data"), QString());
        QString name = "a\\b/c:d*e?f<g>h|i\"j";
        QCOMPARE(StripIllegalFileChars(name), QString("abcdefghij"));
        QCOMPARE(name, QString("abcdefghij"));
    }

    // The result is the source name's base, upper-cased, with the given extension upper-cased. A
    // leading dot in the extension is accepted, and a blank extension becomes TMP. When the name
    // is taken, digits are appended starting at 0.
    void makeUniqueFileName_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free name") << QStringList {} << "rec"
                                   << "REPORTS.REC";
        QTest::newRow("taken: one digit") << QStringList {"REPORTS.REC"} << "rec"
                                          << "REPORTS0.REC";
        QTest::newRow("next digit") << QStringList {"REPORTS.REC", "REPORTS0.REC"} << ".rec"
                                    << "REPORTS1.REC";
        // The existence check matches exact case, so on a case-sensitive file system "reports.rec"
        // does not occupy REPORTS.REC.
        QTest::newRow("lower-case file does not block upper-case name")
            << QStringList {"reports.rec"} << "rec"
            << "REPORTS.REC";
        QTest::newRow("empty extension") << QStringList {} << "  "
                                         << "REPORTS.TMP";
    }
    void makeUniqueFileName()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, extension);
        QFETCH(QString, expected);
        // A fresh temporary folder per row keeps files from earlier rows from taking names. It is
        // deleted when the row ends.
        QTemporaryDir folder;
        // The folder's own case is kept: only the file name is upper-cased.
        const QString sub = folder.filePath("In");
        QVERIFY(QDir().mkpath(sub));
        for (const QString& f : existing)
            QVERIFY(TestEnvironment::writeFile(sub + "/" + f, "x"));
        // Expected here: base REPORTS from "reports.txt", with only the file name's case changed
        // and the "In" folder kept as it is.
        QCOMPARE(MakeUniqueFileName(sub + "/reports.txt", extension), sub + "/" + expected);
    }

    // Worked example: AB.DAT and AB0–AB9 are taken, so one letter at the end of the base gives way
    // to a second digit, giving A00.DAT. Once A00–A99 are also taken, the last letter goes too,
    // giving 000.DAT. Letters plus digits stay at three characters throughout.
    void makeUniqueFileNameTradesLettersForDigits()
    {
        QTemporaryDir folder;
        const QString f = folder.path() + "/";
        QVERIFY(TestEnvironment::writeFile(f + "AB.DAT", "x"));
        for (int n = 0; n <= 9; ++n)
            QVERIFY(TestEnvironment::writeFile(f + "AB" + QString::number(n) + ".DAT", "x"));
        QCOMPARE(MakeUniqueFileName(f + "ab.txt", "dat"), f + "A00.DAT");
        for (int n = 0; n <= 99; ++n)
            QVERIFY(TestEnvironment::writeFile(
                f + "A" + QString::number(n).rightJustified(2, '0') + ".DAT", "x"));
        QCOMPARE(MakeUniqueFileName(f + "ab.txt", "dat"), f + "000.DAT");
    }

    // Each row gives the raw bytes, the lines expected one per call, and whether a CR LF pair was
    // seen anywhere while reading.
    void readLineAnyEol_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("crlfSeen");
        const QStringList abc {"alpha", "", "beta", "gamma"};
        // The empty line between two CR LF pairs is returned as its own empty string.
        QTest::newRow("CR LF") << QByteArray("alpha\r\n\r\nbeta\r\ngamma\r\n") << abc << true;
        QTest::newRow("LF") << QByteArray("alpha\n\nbeta\ngamma\n") << abc << false;
        // A CR on its own ends a line just as LF does.
        QTest::newRow("CR") << QByteArray("alpha\r\rbeta\rgamma\r") << abc << false;
        // The last line needs no end. The flag stays true from the earlier pairs, because a later
        // line without CR LF does not clear it.
        QTest::newRow("no end on the last line")
            << QByteArray("alpha\r\n\r\nbeta\r\ngamma") << abc << true;
        // LF followed by CR is two line ends, giving "alpha" and an empty line. Only CR followed
        // by LF counts as a single pair and sets the flag.
        QTest::newRow("mixed ends") << QByteArray("alpha\n\rbeta\r\ngamma") << abc << true;
        // After a CR LF pair, a following lone LF still ends an empty line and is not swallowed
        // into the pair.
        QTest::newRow("lone LF after CR LF still ends a line")
            << QByteArray("alpha\r\n\nbeta\ngamma") << abc << true;
        // A UTF-8 byte-order mark at the start is dropped rather than becoming part of the first
        // line.
        QTest::newRow("UTF-8 mark skipped") << QByteArray("\xEF\xBB\xBF"
                                                          "alpha\n\nbeta\ngamma")
                                            << abc << false;
        QTest::newRow("UTF-8 text")
            << QByteArray("M\xc3\xa9ni\xc3\xa8re\n")
            << QStringList {QString::fromUtf8("M\xc3\xa9ni\xc3\xa8re")} << false;
        // Bytes that are not valid UTF-8 are read as Latin-1, which yields the same text as the
        // UTF-8 row above.
        QTest::newRow("Latin-1 text")
            << QByteArray("M\xe9ni\xe8re\r\n")
            << QStringList {QString::fromUtf8("M\xc3\xa9ni\xc3\xa8re")} << true;
        // 2000 bytes is more than one look-ahead window holds, so the reader must keep going past
        // a window to finish a line.
        const QByteArray longLine(2000, 'x');
        QTest::newRow("line longer than the look-ahead")
            << longLine + "\r" + longLine << QStringList {QString(longLine), QString(longLine)}
            << false;
        // The CR LF pair split across the edge of whatever look-ahead window
        // the reader uses.
        for (int size : {127, 255, 511, 1023, 4095}) {
            // The sizes are one below powers of two, so the CR is the last byte of a 128-, 256-,
            // 512-, 1024- or 4096-byte block, and the byte after it starts the next block.
            const QByteArray edge(size, 'y');
            QTest::addRow("CR LF split after %d bytes", size)
                << edge + "\r\nz" << QStringList {QString(edge), "z"} << true;
            QTest::addRow("lone CR after %d bytes", size)
                << edge + "\rz" << QStringList {QString(edge), "z"} << false;
            // A CR as the final byte of the file ends the line without producing an extra empty
            // line afterwards.
            QTest::addRow("CR as the last byte after %d bytes", size)
                << edge + "\r" << QStringList {QString(edge)} << false;
        }
        // For an empty file atEnd is true at once, so ReadLineAnyEol is never called: no lines,
        // and the flag stays false.
        QTest::newRow("empty file") << QByteArray() << QStringList {} << false;
    }
    // Calls ReadLineAnyEol until the device is at its end, collecting one line per call. The flag
    // is passed by reference across all the calls.
    void readLineAnyEol()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, lines);
        QFETCH(bool, crlfSeen);
        const QString file = work.file("lines.txt");
        // Rewritten for every row, because the file name in the shared work folder is reused.
        QVERIFY(TestEnvironment::writeFile(file, content));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList read;
        bool seen = false;
        while (!f.atEnd()) {
            QString line;
            ReadLineAnyEol(f, line, seen);
            read << line;
        }
        QCOMPARE(read, lines);
        QCOMPARE(seen, crlfSeen);
    }

    // ReadLineAnyEol takes any QIODevice, not only a QFile. Here the device is an in-memory buffer
    // holding a CR, a CR LF and an LF ending.
    void readLineFromASequentialDevice()
    {
        QByteArray data("a\rb\r\nc\n");
        QBuffer buffer(&data);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QStringList read;
        bool seen = false;
        while (!buffer.atEnd()) {
            QString line;
            ReadLineAnyEol(buffer, line, seen);
            read << line;
        }
        QCOMPARE(read, QStringList({"a", "b", "c"}));
    }

    // Rows give the expected FileExists and DirExists results for each entry. DirExists is also
    // expected to be true for files, so it reports that the path exists rather than that it is a
    // folder.
    void existence_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("dir");
        QTest::newRow("file") << "exists.txt" << true << true;
        QTest::newRow("a name beginning with a dot") << ".hidden" << true << true;
        QTest::newRow("folder") << "sub" << false << true;
        // Doubled trailing separators still resolve to the folder.
        QTest::newRow("folder with trailing separators") << "sub//" << false << true;
        QTest::newRow("missing") << "missing.txt" << false << false;
    }
    void existence()
    {
        QFETCH(QString, name);
        QFETCH(bool, file);
        QFETCH(bool, dir);
        QVERIFY(TestEnvironment::writeFile(work.file("exists.txt"), "x"));
        QVERIFY(TestEnvironment::writeFile(work.file(".hidden"), "x"));
        QVERIFY(QDir().mkpath(work.file("sub")));
        ScriptedPrompts prompts;
        QCOMPARE(FileExists(work.file(name)), file);
        QCOMPARE(FileExistsByVal(work.file(name)), file);
        QCOMPARE(DirExists(work.file(name)), dir);
        QVERIFY(prompts.shown.isEmpty());
        QVERIFY(DirExists("/"));
    }

    // Each errno raised by the file-status check maps to a prompt title, plus the expected end of
    // the prompt text.
    void existenceIoErrorAsksRetry_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("textEnd");
        QTest::newRow("I/O error") << EIO << "I/O Error"
                                   << "exists.txt";
        QTest::newRow("no medium") << ENOMEDIUM << "Error reading diskette"
                                   << ".  Insert the diskette and try again.";
    }
    void existenceIoErrorAsksRetry()
    {
        QFETCH(int, error);
        QFETCH(QString, title);
        QFETCH(QString, textEnd);
        const QString file = work.file("exists.txt");
        QVERIFY(TestEnvironment::writeFile(file, "x"));
        int calls = 0;
        // The hook gets the operation name and the path. Returning an errno makes that operation
        // fail with it, and returning 0 lets it proceed. Here only the first "stat" fails.
        SetFileLayerHook([&](const QString& op, const QString&) {
            return op == "stat" && calls++ == 0 ? error : 0;
        });
        ScriptedPrompts prompts;
        // With Retry queued, FileExists checks again. calls is now 1, so the hook returns 0 and
        // the file is found.
        prompts.answer(Prompt::Retry);
        QVERIFY(FileExists(file)); // the retry finds it
        QCOMPARE(prompts.titles(), QStringList({title}));
        QVERIFY(prompts.shown.at(0).text.startsWith("Cannot access the file: " + file));
        QVERIFY(prompts.shown.at(0).text.endsWith(textEnd));
        QCOMPARE(prompts.shown.at(0).buttons, Prompt::Buttons::RetryCancel);
        // Resetting the counter makes the next stat fail again. Answering Cancel then gives false,
        // even though the file exists.
        calls = 0;
        prompts.answer(Prompt::Cancel);
        QVERIFY(!FileExists(file));
    }

    void deleteFileIfExists()
    {
        ScriptedPrompts prompts;
        const QString b = work.file("b.txt");
        QVERIFY(TestEnvironment::writeFile(b, "hello"));
        DeleteFileIfExists(b);
        QVERIFY(!QFile::exists(b));
        // A second delete of an already missing file is not treated as a failure, so no message is
        // expected.
        DeleteFileIfExists(b); // missing: nothing, no message
        QVERIFY(prompts.shown.isEmpty());
    }

    // The hook fails the delete step the given number of times. Answers are queued for the
    // prompts, and each row expects a number of messages, the reason line and whether the file
    // ends up gone.
    void deleteFailures_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("failures"); // how often the step fails
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("messages");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("deleted");
        using A = QList<int>;
        const QString privileges = "because you do not have sufficient user privileges for this "
                                   "operation, or the file is in use.";
        // Worked example for the transient errors (EACCES, ENOMEDIUM, EMLINK): the first failure
        // is repeated up to three times without a message. Only a fourth consecutive failure is
        // shown.
        QTest::newRow("transient: three silent repeats, then success")
            << int(EACCES) << 3 << A {} << 0 << "" << true;
        QTest::newRow("transient: shown at the fourth failure, cancel")
            << int(EACCES) << 4 << A {Prompt::Cancel} << 1 << privileges << false;
        // Five EIO failures: failures 1–4 lead to the first message and Retry. Failure 5 shows the
        // second message at once, with no more silent repeats. The second Retry then deletes the
        // file.
        QTest::newRow("retry after the message fails again at once")
            << int(EIO) << 5 << A {Prompt::Retry, Prompt::Retry} << 2 << "Disk I/O Error" << true;
        // Disk full is shown at the first failure. One Retry meets no more failures, so the file
        // is deleted.
        QTest::newRow("not repeated: disk full shown at once")
            << int(ENOSPC) << 1 << A {Prompt::Retry} << 1 << "Disk Full" << true;
        QTest::newRow("bad file name")
            << int(ENAMETOOLONG) << 1 << A {Prompt::Cancel} << 1 << "Bad File Name" << false;
        QTest::newRow("read-only file system") << int(EROFS) << 1 << A {Prompt::Cancel} << 1
                                               << "because the file is read-only.  Change the file "
                                                  "attribute to read/write to continue."
                                               << false;
        QTest::newRow("in use") << int(ETXTBSY) << 1 << A {Prompt::Cancel} << 1
                                << "because it is currently in use by another person or process."
                                << false;
        QTest::newRow("invalid path")
            << int(ENOTDIR) << 1 << A {Prompt::Cancel} << 1 << "Invalid Path" << false;
        QTest::newRow("disk not ready repeats")
            << int(ENOMEDIUM) << 4 << A {Prompt::Cancel} << 1 << "Disk Not Ready" << false;
        QTest::newRow("unspecified") << int(EMLINK) << 4 << A {Prompt::Cancel} << 1
                                     << QString("Unspecified Error #%1").arg(EMLINK) << false;
    }
    void deleteFailures()
    {
        QFETCH(int, error);
        QFETCH(int, failures);
        QFETCH(QList<int>, answers);
        QFETCH(int, messages);
        QFETCH(QString, reason);
        QFETCH(bool, deleted);
        const QString file = work.file("victim.txt");
        QVERIFY(TestEnvironment::writeFile(file, "x"));
        int left = failures;
        // Counts down the failures left, so exactly `failures` delete attempts fail and every
        // later attempt goes through.
        SetFileLayerHook([&](const QString& op, const QString&) {
            return op == "delete" && left-- > 0 ? error : 0;
        });
        ScriptedPrompts prompts;
        for (int a : answers)
            prompts.answer(Prompt::Answer(a));
        DeleteFileIfExists(file);
        QCOMPARE(prompts.shown.size(), messages);
        for (const Prompt::Message& m : prompts.shown) {
            QCOMPARE(m.title, QString("Cannot delete file"));
            // Every message has the same form: the path on the first line, then a CR LF, then the
            // reason for the errno.
            QCOMPARE(m.text, "Cannot delete the file: " + file + "\r\n" + reason);
            QCOMPARE(m.icon, Prompt::Icon::Exclamation);
        }
        QCOMPARE(QFile::exists(file), !deleted);
    }

    void replaceFile_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("over an existing file") << true;
        QTest::newRow("under a new name") << false;
    }
    void replaceFile()
    {
        QFETCH(bool, targetExists);
        QTemporaryDir folder;
        const QString source = folder.filePath("plot.tmp");
        const QString target = folder.filePath("intra.plt");
        QVERIFY(TestEnvironment::writeFile(source, "new\r\n"));
        if (targetExists)
            QVERIFY(TestEnvironment::writeFile(target, "old, and longer\r\n"));
        // With the defaults for the error pointer and the naming, the source takes the target's
        // place.
        QVERIFY(ReplaceFile(source, target));
        QCOMPARE(TestEnvironment::readFile(target), QByteArray("new\r\n"));
        // Afterwards only the target remains: the source is consumed and no backup or temporary
        // file is left in the folder.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList {"intra.plt"});
    }

    // The one rule of every writer: what is there but is no regular file is left as it was,
    // with the source; a link at a name the user chose is replaced where it points, one at
    // a name of the program's (a result beside the study) is left as it is, and its file.
    void replaceFileOnlyOverAFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("programsName");
        for (const bool programs : {false, true})
            for (const auto& [name, kind] :
                std::initializer_list<std::pair<const char*, NotAFile::Kind>> {
                    {"FIFO", NotAFile::Kind::Fifo},
                    {"link to a device", NotAFile::Kind::DeviceLink},
                    {"folder", NotAFile::Kind::Folder},
                    {"link to a file", NotAFile::Kind::FileLink}})
                QTest::addRow("%s, %s", programs ? "program's name" : "user's name", name)
                    << int(kind) << programs;
    }
    void replaceFileOnlyOverAFile()
    {
        QFETCH(int, kind);
        QFETCH(bool, programsName);
        QTemporaryDir folder;
        const QString source = folder.filePath("plot.tmp");
        const QString target = folder.filePath("intra.plt");
        QVERIFY(TestEnvironment::writeFile(source, "new\r\n"));
        MAKE_NOT_A_FILE(NotAFile::Kind(kind), target, "old\r\n");
        const QByteArray before = NotAFile::State(target);
        int error = 0;
        const bool replaced
            = ReplaceFile(source, target, &error, programsName ? NamedBy::Program : NamedBy::User);
        // Checked after the call, so it reflects whether the target is still a link.
        const bool link = QFileInfo(target).isSymLink();
        // Only a link to a file at a user-chosen name is written through. The link stays a link,
        // the file it points to gets the new content, and the source is consumed.
        if (NotAFile::Kind(kind) == NotAFile::Kind::FileLink && !programsName) {
            QVERIFY(replaced);
            QVERIFY(link);
            QCOMPARE(TestEnvironment::readFile(target), QByteArray("new\r\n"));
            QVERIFY(!QFileInfo::exists(source));
            return;
        }
        QVERIFY(!replaced);
        // A link still present at a name of the program's is refused with SymbolicLink. Every
        // other refusal reports NotRegularFile, and in each case the source is kept.
        QCOMPARE(
            error, programsName && link ? FileErrors::SymbolicLink : FileErrors::NotRegularFile);
        QCOMPARE(NotAFile::State(target), before);
        QCOMPARE(TestEnvironment::readFile(source), QByteArray("new\r\n"));
    }

    void replaceFileWithoutASource()
    {
        QTemporaryDir folder;
        const QString target = folder.filePath("intra.plt");
        QVERIFY(TestEnvironment::writeFile(target, "old\r\n"));
        int error = 0;
        // The error out-parameter carries plain errno values as well as FileErrors codes. A
        // missing source gives ENOENT and leaves the target as it was.
        QVERIFY(!ReplaceFile(folder.filePath("missing.tmp"), target, &error));
        QCOMPARE(error, ENOENT);
        QCOMPARE(TestEnvironment::readFile(target), QByteArray("old\r\n"));
    }

    void createDirectoryPath()
    {
        ScriptedPrompts prompts;
        const QString deep = work.file("a/b/c");
        QVERIFY(CreateDirectoryPath(deep));
        QVERIFY(QFileInfo(deep).isDir());
        // Creating a path whose levels already exist still succeeds, and a trailing separator is
        // accepted.
        QVERIFY(CreateDirectoryPath(deep + "/")); // existing levels are fine
        QVERIFY(prompts.shown.isEmpty());
        // A level that is a file cannot become a folder.
        QVERIFY(TestEnvironment::writeFile(work.file("plain"), "x"));
        // The message names the requested path with a separator appended, followed by the period.
        QVERIFY(!CreateDirectoryPath(work.file("plain/sub")));
        QCOMPARE(prompts.titles(), QStringList({"Directory Creation Error"}));
        QCOMPARE(prompts.shown.at(0).text,
            "Error while attempting to create the directory " + work.file("plain/sub") + "/.");
    }

    // Appending (the merge's leftover lines) goes to a regular file only: a FIFO is not
    // waited on, and a FIFO, a device or a folder is left as it was. A link to a file is
    // appended to through the link.
    void appendWholeOnlyToAFile_data() { NotAFile::AddRows(true); }
    // AppendWhole returns 0 on success, or the error code when it refuses. A refused append must
    // leave the entry exactly as the snapshot recorded it.
    void appendWholeOnlyToAFile()
    {
        QFETCH(int, kind);
        QTemporaryDir dir;
        const QString target = dir.filePath("leftover.txt");
        MAKE_NOT_A_FILE(NotAFile::Kind(kind), target, "first\r\n");
        const QByteArray before = NotAFile::State(target);
        const int error = AppendWhole(target, "second\r\n");
        if (NotAFile::Kind(kind) == NotAFile::Kind::FileLink) {
            QCOMPARE(error, 0);
            QCOMPARE(TestEnvironment::readFile(target), QByteArray("first\r\nsecond\r\n"));
            return;
        }
        QCOMPARE(error, FileErrors::NotRegularFile);
        QCOMPARE(NotAFile::State(target), before);
    }

    void tempFileAndFreeSpace()
    {
        // The temporary file already exists when its name is returned, and its name starts with
        // the first three letters of the prefix. The caller must remove it.
        const QString temp = GetTempFileNameFor("merge");
        QVERIFY(QFile::exists(temp));
        QVERIFY(GetFileNameOfPath(temp).startsWith("mer"));
        QFile::remove(temp);
        QVERIFY(GetDiskFreeBytes(work.path()) > 0);
        // Free space comes back as a double, and a folder that does not exist gives -1.0 instead
        // of a size.
        QCOMPARE(GetDiskFreeBytes(work.file("no/such/folder")), -1.0);
    }
};

// Creates a main with a non-GUI application object. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_FileUtils)
#include "tst_FileUtils.moc"
