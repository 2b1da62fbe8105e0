// Tests of the merge format: reading and writing section DataFormat, the
// completeness check with its message, renumbering of shared columns and
// comparison.
#include "TestEnvironment.h"
#include "import/clsMergeFormat.h"
#include "platform/FileLayer.h"
#include "platform/ScriptedPrompts.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

namespace {

// The four values of each field as written, fields joined by "|".
QString fieldsText(const clsMergeFormat& f)
{
    // Lays out each field's four values as text joined by commas, and the fields by "|"; an unset
    // value shows as nothing, so a new format gives ",,,|,,,|,,,|,,,|,,,".
    QStringList parts;
    for (const clsMergeField& field : f.Fields) {
        parts << field.Entry.toText() + "," + field.Start.toText() + ","
                + field.FieldLength.toText() + "," + field.FieldEnd.toText();
    }
    return parts.join('|');
}

// The fields a restore gives when the file, the section or a key is missing, in Fields order:
// adverse event, drug, # of AEs, # at risk, date, each as entry, start, length, end, with end =
// start + length - 1, e.g. 17 + 10 - 1 = 26.
const QString DefaultFields
    = QStringLiteral("1,1,16,16|2,17,10,26|3,27,10,36|4,37,10,46|5,47,10,56");

// A value from a table cell: "" unset, a number, or any other text (missing).
MergeValue valueOf(const QString& cell)
{
    // An empty cell maps to unset rather than to fromText, because fromText of an empty string is
    // treated as missing by the checks, as the first-failure test shows.
    return cell.isEmpty() ? MergeValue() : MergeValue::fromText(cell);
}

// The delimited case names "<CSV>" as its delimiter, so the format passes the delimiter check; the
// fixed case has none.
clsMergeFormat withEntries(bool delimited, const QList<int>& entries)
{
    clsMergeFormat f;
    f.Delimited = delimited;
    f.Delimiter = delimited ? QStringLiteral("<CSV>") : QString();
    for (int i = 0; i < 5; ++i) {
        // -1 stands for a missing entry.
        f.Fields[i].Entry = entries.at(i) < 0 ? MergeValue::fromText(QStringLiteral("x"))
                                              : MergeValue(entries.at(i));
    }
    return f;
}

// The inverse of withEntries: a missing entry comes back as -1, any other as its number.
QList<int> entriesOf(const clsMergeFormat& f)
{
    QList<int> entries;
    for (const clsMergeField& field : f.Fields)
        entries << (field.Entry.isMissing() ? -1 : field.Entry.toInt());
    return entries;
}

} // namespace

class tst_clsMergeFormat : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;
    // The counter is static, shared by every call in the run, so no format file overwrites
    // another.
    QString writeFormatFile(const QByteArray& text)
    {
        static int n = 0;
        const QString path = dir.filePath(QStringLiteral("format%1.fmt").arg(++n));
        if (!TestEnvironment::writeFile(path, text))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        QVERIFY(dir.isValid());
    }

    void newFormatIsFixedAndUnset()
    {
        // A new format, unlike one restored from an absent file, has date format 0 and no field
        // values at all.
        clsMergeFormat f;
        QVERIFY(!f.Delimited);
        QVERIFY(f.Delimiter.isEmpty());
        QCOMPARE(f.DateFormat, qint16(0));
        QCOMPARE(fieldsText(f), QStringLiteral(",,,|,,,|,,,|,,,|,,,"));
        QVERIFY(f.Field(clsMergeFormat::Date).Start.isUnset());
        QCOMPARE(f.MergeFormatProblem(), QString()); // unset counts as 0 in the checks
    }

    // Each row is the bytes of a format file, or none, with what the format should hold after
    // RestoreFromFile and what MergeFormatProblem should say of it.
    void restoreFromFile_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file at all
        QTest::addColumn<bool>("delimited");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<int>("dateFormat");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("problem");
        const QString ok;
        // With no file, with no DataFormat section, and for each key left out, the defaults stand,
        // date format 5 among them.
        QTest::newRow("no file: defaults")
            << QByteArray() << false << "" << 5 << DefaultFields << ok;
        QTest::newRow("no DataFormat section: defaults")
            << QByteArray("[Other]\r\nSegmentation=Delimited,;\r\n") << false << "" << 5
            << DefaultFields << ok;
        // The first Segmentation item is matched in any case; "<COMMA>" becomes ",", while a name
        // such as "<tab>" is kept as written.
        QTest::newRow("lower-case delimited, <COMMA> in capitals")
            << QByteArray("[DataFormat]\r\nSegmentation=delimited,<COMMA>\r\n") << true << "," << 5
            << DefaultFields << ok;
        QTest::newRow("Delimited alone has no delimiter")
            << QByteArray("[DataFormat]\nSegmentation=Delimited\n") << true << "" << 5
            << DefaultFields << "Segmentation Style Delimiter is missing";
        QTest::newRow("named delimiter kept as written")
            << QByteArray("[DataFormat]\nSegmentation=Delimited,<tab>\n") << true << "<tab>" << 5
            << DefaultFields << ok;
        QTest::newRow("character delimiter")
            << QByteArray("[DataFormat]\nSegmentation=Delimited,;\n") << true << ";" << 5
            << DefaultFields << ok;
        // Any first item other than Delimited makes the format fixed and drops the delimiter.
        QTest::newRow("other first item is fixed")
            << QByteArray("[DataFormat]\nSegmentation=Columns,;\n") << false << "" << 5
            << DefaultFields << ok;
        // Date takes a fifth item, the date format: four items keep 5, a letter gives 0, 9.6
        // rounds to 10, and a value too large for qint16 gives 0.
        QTest::newRow("Date with four items: format 5")
            << QByteArray("[DataFormat]\nDate=6,50,8,57\n") << false << "" << 5
            << "1,1,16,16|2,17,10,26|3,27,10,36|4,37,10,46|6,50,8,57" << ok;
        QTest::newRow("Date format a letter: 0") << QByteArray("[DataFormat]\nDate=5,47,10,56,x\n")
                                                 << false << "" << 0 << DefaultFields << ok;
        QTest::newRow("Date format rounded") << QByteArray("[DataFormat]\nDate=5,47,10,56,9.6\n")
                                             << false << "" << 10 << DefaultFields << ok;
        QTest::newRow("Date format beyond 16 bits: 0")
            << QByteArray("[DataFormat]\nDate=5,47,10,56,70000\n") << false << "" << 0
            << DefaultFields << ok;
        // An empty item reads as unset, and the check then fails only for a fixed format, which
        // needs the start.
        QTest::newRow("empty start: fixed check fails")
            << QByteArray("[DataFormat]\nAdverseEvent=1,,16,16\n") << false << "" << 5
            << "1,,16,16|2,17,10,26|3,27,10,36|4,37,10,46|5,47,10,56"
            << "Constituent Start is missing";
        QTest::newRow("empty start: delimited check passes")
            << QByteArray("[DataFormat]\nSegmentation=Delimited,<CSV>\nAdverseEvent=1,,16,16\n")
            << true << "<CSV>" << 5 << "1,,16,16|2,17,10,26|3,27,10,36|4,37,10,46|5,47,10,56" << ok;
        // A field value beyond 16 bits keeps its text but counts as missing, which the check
        // reports under the drug field's label.
        QTest::newRow("value beyond 16 bits is missing")
            << QByteArray("[DataFormat]\nDrug=2,70000,10,26\n") << false << "" << 5
            << "1,1,16,16|2,70000,10,26|3,27,10,36|4,37,10,46|5,47,10,56"
            << "Sample Point Start is missing";
        // Items beyond the fourth are dropped, and a short list keeps the defaults for the items
        // it leaves out, so NumRisk=9 keeps 37,10,46.
        QTest::newRow("extra items ignored, short lists completed")
            << QByteArray("[DataFormat]\nNumAEs=7,1,2,3,4,5\nNumRisk=9\n") << false << "" << 5
            << "1,1,16,16|2,17,10,26|7,1,2,3|9,37,10,46|5,47,10,56" << ok;
        QTest::newRow("keys and section in any case")
            << QByteArray("[dataformat]\nSEGMENTATION=Delimited,|\ndrug=4,1,1,1\n") << true << "|"
            << 5 << "1,1,16,16|4,1,1,1|3,27,10,36|4,37,10,46|5,47,10,56" << ok;
        // An end of 19 before a start of 20 passes the reading but fails the check.
        QTest::newRow("end before start")
            << QByteArray("[DataFormat]\nNumRisk=4,20,1,19\n") << false << "" << 5
            << "1,1,16,16|2,17,10,26|3,27,10,36|4,20,1,19|5,47,10,56"
            << "Detection Limit End is before Start";
    }
    void restoreFromFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, delimited);
        QFETCH(QString, delimiter);
        QFETCH(int, dateFormat);
        QFETCH(QString, fields);
        QFETCH(QString, problem);
        // An empty file cell points at a path never written, to test the missing file.
        const QString path
            = file.isEmpty() ? dir.filePath(QStringLiteral("absent.fmt")) : writeFormatFile(file);
        clsMergeFormat f;
        // A stale delimiter shows that RestoreFromFile replaces it in every row, even where the
        // file gives none.
        f.Delimiter = QStringLiteral("stale");
        f.RestoreFromFile(path, true);
        QCOMPARE(f.Delimited, delimited);
        QCOMPARE(f.Delimiter, delimiter);
        QCOMPARE(int(f.DateFormat), dateFormat);
        QCOMPARE(fieldsText(f), fields);
        QCOMPARE(f.MergeFormatProblem(), problem);
    }

    void saveWritesTheKeysInOrder()
    {
        // Restored from an absent file to start from the defaults.
        clsMergeFormat f;
        f.RestoreFromFile(dir.filePath(QStringLiteral("absent.fmt")), true);
        f.Delimited = true;
        f.Delimiter = QStringLiteral(",");
        f.DateFormat = 9;
        // An unset end is written as an empty item, as "NumAEs=3,27,10," shows.
        f.Field(clsMergeFormat::NumAEs).FieldEnd = MergeValue();
        const QString path = dir.filePath(QStringLiteral("saved.fmt"));
        // SaveToFile returns an empty optional on success and a SaveFailure otherwise, hence the
        // negation.
        QVERIFY(!f.SaveToFile(path, true));
        QStringList lines;
        // Lines are trimmed and blank ones dropped, so the check holds whatever line ending the
        // writer uses.
        for (const QByteArray& line : TestEnvironment::readFile(path).split('\n')) {
            const QByteArray l = line.trimmed();
            if (!l.isEmpty())
                lines << QString::fromUtf8(l);
        }
        // The section comes first, then Segmentation with "," written as "<comma>", then the field
        // keys with the date format as the fifth Date item, and NumberLanguage last, empty here.
        QCOMPARE(lines,
            (QStringList {"[DataFormat]", "Segmentation=Delimited,<comma>",
                "AdverseEvent=1,1,16,16", "Date=5,47,10,56,9", "Drug=2,17,10,26", "NumAEs=3,27,10,",
                "NumRisk=4,37,10,46", "NumberLanguage="}));
    }

    // The language of the file's numbers: a locale name, or empty for the
    // desktop's own; a format file written before it had the key reads as the
    // desktop's.
    void numberLanguageIsKept_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("language");
        // An older file with no NumberLanguage key and one with it empty both give the desktop's
        // language; blanks around a name are trimmed.
        QTest::newRow("an older file without the key")
            << QByteArray("[DataFormat]\r\nSegmentation=Delimited,;\r\nDate=5,47,10,56,1\r\n")
            << "";
        QTest::newRow("the desktop's, written empty")
            << QByteArray("[DataFormat]\nSegmentation=Fixed\nNumberLanguage=\n") << "";
        QTest::newRow("German") << QByteArray("[DataFormat]\nNumberLanguage=de_DE\n") << "de_DE";
        QTest::newRow("blanks around the name")
            << QByteArray("[DataFormat]\nNumberLanguage= fr_FR \n") << "fr_FR";
    }
    void numberLanguageIsKept()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, language);
        clsMergeFormat f;
        // "stale" shows the key replaces what the format held, even when the key is missing.
        f.NumberLanguage = QStringLiteral("stale");
        f.RestoreFromFile(writeFormatFile(file), true);
        QCOMPARE(f.NumberLanguage, language);
    }

    void numberLanguageRoundTrip_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("useINIFile");
        // Every language is tried both in a format file and in the settings store under a fixed
        // name.
        for (const bool file : {true, false}) {
            const char* where = file ? "file" : "store";
            QTest::addRow("German, %s", where) << "de_DE" << file;
            QTest::addRow("French, %s", where) << "fr_FR" << file;
            QTest::addRow("the desktop's, %s", where) << "" << file;
        }
    }
    void numberLanguageRoundTrip()
    {
        QFETCH(QString, language);
        QFETCH(bool, useINIFile);
        clsMergeFormat f = clsMergeFormat::Default();
        f.NumberLanguage = language;
        const QString name
            = useINIFile ? dir.filePath(QStringLiteral("numbers.fmt")) : QStringLiteral("Vigitrax");
        QVERIFY(!f.SaveToFile(name, useINIFile));
        clsMergeFormat back;
        back.NumberLanguage = QStringLiteral("stale");
        back.RestoreFromFile(name, useINIFile);
        QCOMPARE(back.NumberLanguage, language);
        // FormatsAreEqual and copy must both carry the language, so a format that differs only in
        // it is told apart and kept.
        QVERIFY(back.FormatsAreEqual(f));
        clsMergeFormat copied;
        copied.copy(f);
        QCOMPARE(copied.NumberLanguage, language);
    }

    void saveAndRestoreRoundTrip_data()
    {
        QTest::addColumn<bool>("delimited");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<int>("dateFormat");
        QTest::addColumn<QList<int>>("values"); // 20 values, field by field
        QTest::addColumn<bool>("useINIFile");
        QList<int> some;
        // (i * 7) % 23 - 3 gives 20 values between -3 and 19, starting -3, 4, 11, 18, 2, so
        // negatives, zero and positives all round trip.
        for (int i = 0; i < 20; ++i)
            some << (i * 7) % 23 - 3;
        QTest::newRow("fixed, file") << false << "" << 0 << some << true;
        QTest::newRow("comma, file") << true << "," << 11 << some << true;
        QTest::newRow("tab character, file") << true << "\t" << 3 << some << true;
        QTest::newRow("CSV name, file") << true << "<CSV>" << 5 << some << true;
        QTest::newRow("tab character, store") << true << "\t" << 3 << some << false;
        // Written as a quoted item: a bare blank would be trimmed away.
        QTest::newRow("blank, file") << true << " " << 4 << some << true;
        QTest::newRow("blank, store") << true << " " << 4 << some << false;
        QTest::newRow("double quote, file") << true << "\"" << 4 << some << true;
        QTest::newRow("semicolon, store") << true << ";" << 7 << some << false;
        QTest::newRow("fixed, store") << false << "" << 2 << some << false;
        // Ten values of -32768 then ten of 32767, the limits of qint16: the first two fields and
        // half of the third hold the least value.
        QTest::newRow("extremes of 16 bits")
            << false << "" << 1 << QList<int>(20, -32768).mid(0, 10) + QList<int>(10, 32767)
            << true;
    }
    void saveAndRestoreRoundTrip()
    {
        QFETCH(bool, delimited);
        QFETCH(QString, delimiter);
        QFETCH(int, dateFormat);
        QFETCH(QList<int>, values);
        QFETCH(bool, useINIFile);
        clsMergeFormat f;
        f.Delimited = delimited;
        f.Delimiter = delimiter;
        f.DateFormat = qint16(dateFormat);
        // The values go four to a field: entry, start, length, end.
        for (int i = 0; i < 5; ++i) {
            clsMergeField& field = f.Fields[i];
            field.Entry = MergeValue(values.at(4 * i));
            field.Start = MergeValue(values.at(4 * i + 1));
            field.FieldLength = MergeValue(values.at(4 * i + 2));
            field.FieldEnd = MergeValue(values.at(4 * i + 3));
        }
        const QString name
            = useINIFile ? dir.filePath(QStringLiteral("round.fmt")) : QStringLiteral("Vigitrax");
        QVERIFY(!f.SaveToFile(name, useINIFile));
        clsMergeFormat back;
        back.RestoreFromFile(name, useINIFile);
        // Both FormatsAreEqual and the written text are compared, so a value that compared equal
        // but read back differently would still show.
        QVERIFY(back.FormatsAreEqual(f));
        QCOMPARE(fieldsText(back), fieldsText(f));
    }

    // The six keys go to the file in one rewrite: whole or not at all.
    void savedInOneWrite_data()
    {
        QTest::addColumn<bool>("useINIFile");
        QTest::newRow("a format file") << true;
        QTest::newRow("the settings store") << false;
    }
    void savedInOneWrite()
    {
        QFETCH(bool, useINIFile);
        const QString name
            = useINIFile ? dir.filePath(QStringLiteral("once.fmt")) : QStringLiteral("Vigitrax");
        int writes = 0;
        // The hook sees each file operation by name; returning 0 lets it go ahead, so here it only
        // counts renames, and one rename means the keys reached the file in one replacement.
        FileLayer::SetHook([&](const QString& operation, const QString&) {
            writes += operation == QLatin1String("rename");
            return 0;
        });
        // The guard clears the hook if a check returns early, so later tests run without it.
        const auto unhook = qScopeGuard([] { FileLayer::SetHook({}); });
        clsMergeFormat f = clsMergeFormat::Default();
        f.Delimited = true;
        f.Delimiter = QStringLiteral(";");
        QVERIFY(!f.SaveToFile(name, useINIFile));
        QCOMPARE(writes, 1);

        // A refused write leaves every key as it was, and says where and why.
        FileLayer::SetHook([](const QString& operation, const QString&) {
            // Returning ENOSPC for every write makes the save fail as a full disk would.
            return operation == QLatin1String("write") ? ENOSPC : 0;
        });
        // Two keys differ from f, so any part of the changed format that reached the file would
        // show when it is read back.
        clsMergeFormat changed = f;
        changed.DateFormat = 2;
        changed.Delimited = false;
        const std::optional<INISettings::SaveFailure> failure
            = changed.SaveToFile(name, useINIFile);
        QVERIFY(failure);
        QCOMPARE(failure->reason, QStringLiteral("Disk full"));
        // The failure names the file it meant to write: the format file, or the store's .ini file
        // when no format file is used.
        QVERIFY2(failure->file.endsWith(useINIFile ? "once.fmt" : "Vigitrax.ini"),
            qPrintable(failure->file));
        // Cleared before reading back, so the read goes through without the hook.
        FileLayer::SetHook({});
        clsMergeFormat back;
        back.RestoreFromFile(name, useINIFile);
        QVERIFY(back.FormatsAreEqual(f));
    }

    // A fixed-width format does not keep its delimiter.
    void fixedFormatLosesItsDelimiter()
    {
        // Restored from an absent file, so the format is fixed and the delimiter set on it is not
        // saved.
        clsMergeFormat f;
        f.RestoreFromFile(dir.filePath(QStringLiteral("absent.fmt")), true);
        f.Delimiter = QStringLiteral(";");
        const QString path = dir.filePath(QStringLiteral("fixed.fmt"));
        QVERIFY(!f.SaveToFile(path, true));
        clsMergeFormat back;
        back.RestoreFromFile(path, true);
        QVERIFY(back.Delimiter.isEmpty());
        // The delimiter still counts in FormatsAreEqual, so the two differ until f's own is
        // cleared.
        QVERIFY(!back.FormatsAreEqual(f));
        f.Delimiter.clear();
        QVERIFY(back.FormatsAreEqual(f));
    }

    void testMergeField_data()
    {
        // Each row gives whether the format is delimited, a field's four values, the error
        // TestMergeField should give and the entry text after the check.
        QTest::addColumn<bool>("delimited");
        QTest::addColumn<QStringList>("values"); // entry, start, length, end ("" unset)
        QTest::addColumn<QString>("error");      // empty when the field passes
        QTest::addColumn<QString>("entryAfter");
        // For a fixed field the end may equal the start, as in 20,1,20, but not lie before it; the
        // length is not checked against the two.
        QTest::newRow("fixed complete") << false << QStringList {"1", "1", "16", "16"} << ""
                                        << "1";
        QTest::newRow("fixed one character") << false << QStringList {"1", "20", "1", "20"} << ""
                                             << "1";
        QTest::newRow("fixed end before start")
            << false << QStringList {"1", "20", "1", "19"} << "Name End is before Start"
            << "1";
        QTest::newRow("fixed width not compared")
            << false << QStringList {"1", "1", "99", "5"} << ""
            << "1";
        QTest::newRow("fixed start missing")
            << false << QStringList {"1", "x", "2", "3"} << "Name Start is missing"
            << "1";
        // A blank is text, not an empty cell, so valueOf makes it missing rather than unset.
        QTest::newRow("fixed length missing")
            << false << QStringList {"1", "1", " ", "3"} << "Name Length is missing"
            << "1";
        QTest::newRow("fixed end missing")
            << false << QStringList {"1", "1", "2", "?"} << "Name End is missing"
            << "1";
        // A fixed field does not need its entry: a missing one is set to 1 and the check passes.
        QTest::newRow("fixed entry missing becomes 1")
            << false << QStringList {"x", "1", "2", "3"} << ""
            << "1";
        // Unset values count as 0 and pass, and the entry stays unset.
        QTest::newRow("fixed unset values count as 0")
            << false << QStringList {"", "", "", ""} << ""
            << "";
        // A delimited field needs its entry and ignores the three positions, missing or not.
        QTest::newRow("delimited entry missing")
            << true << QStringList {"x", "1", "2", "3"} << "Name Entry is missing"
            << "x";
        QTest::newRow("delimited ignores positions")
            << true << QStringList {"2", "x", "y", "z"} << ""
            << "2";
    }
    void testMergeField()
    {
        QFETCH(bool, delimited);
        QFETCH(QStringList, values);
        QFETCH(QString, error);
        QFETCH(QString, entryAfter);
        clsMergeField field;
        field.Entry = valueOf(values.at(0));
        field.Start = valueOf(values.at(1));
        field.FieldLength = valueOf(values.at(2));
        field.FieldEnd = valueOf(values.at(3));
        // Preset so that a passing check can be seen to leave the message alone; a failing one
        // names the field by the label passed in.
        QString err = QStringLiteral("untouched");
        QCOMPARE(field.TestMergeField(delimited, QStringLiteral("Name"), err), error.isEmpty());
        QCOMPARE(err, error.isEmpty() ? QStringLiteral("untouched") : error);
        QCOMPARE(field.Entry.toText(), entryAfter);
    }

    // Fields are checked adverse event, date, drug, # of AEs, # at risk; the
    // first failure is the one shown, with the program's title.
    void testMergeFormatShowsTheFirstFailure_data()
    {
        QTest::addColumn<bool>("delimited");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QList<int>>("brokenFields"); // positions whose entry and start are missing
        QTest::addColumn<QString>("text");            // empty when the format passes
        // Each message is the problem preceded by "The " and followed by this tail.
        const QString tail = QStringLiteral(".  Please correct it and try again.");
        QTest::newRow("complete") << false << "" << QList<int> {} << "";
        // The delimiter is checked before any field, so its absence is reported even with field 1
        // broken.
        QTest::newRow("no delimiter")
            << true << "" << QList<int> {1} << "The Segmentation Style Delimiter is missing" + tail;
        QTest::newRow("delimited first field")
            << true << ";" << QList<int> {1, 2} << "The Constituent Entry is missing" + tail;
        // The date at position 5 is reported before the drug at position 2, as the order above
        // says.
        QTest::newRow("date before drug")
            << false << "" << QList<int> {2, 5} << "The Date Start is missing" + tail;
        QTest::newRow("drug before counts")
            << true << "x" << QList<int> {4, 3, 2} << "The Sample Point Entry is missing" + tail;
        QTest::newRow("results before detection limit")
            << false << "" << QList<int> {4, 3} << "The Results Start is missing" + tail;
        QTest::newRow("detection limit")
            << true << "<tab>" << QList<int> {4} << "The Detection Limit Entry is missing" + tail;
    }
    void testMergeFormatShowsTheFirstFailure()
    {
        QFETCH(bool, delimited);
        QFETCH(QString, delimiter);
        QFETCH(QList<int>, brokenFields);
        QFETCH(QString, text);
        clsMergeFormat f;
        // Restored from an absent file to start from the complete defaults.
        f.RestoreFromFile(dir.filePath(QStringLiteral("absent.fmt")), true);
        f.Delimited = delimited;
        f.Delimiter = delimiter;
        for (int position : brokenFields) {
            // fromText of an empty string gives a missing value, unlike the unset value of a new
            // field.
            f.Field(position).Entry = MergeValue::fromText(QString());
            f.Field(position).Start = MergeValue::fromText(QString());
        }
        // ScriptedPrompts records each message shown while it lives, so the test can inspect the
        // one shown.
        ScriptedPrompts prompts;
        QCOMPARE(f.TestMergeFormat(), text.isEmpty());
        if (text.isEmpty()) {
            QVERIFY(prompts.shown.isEmpty());
            return;
        }
        QCOMPARE(prompts.shown.size(), 1);
        const Prompt::Message& m = prompts.shown.at(0);
        QCOMPARE(m.title, QStringLiteral("Vigitrax"));
        QCOMPARE(m.text, text);
        QCOMPARE(m.icon, Prompt::Icon::Exclamation);
        QCOMPARE(m.buttons, Prompt::Buttons::Ok);
    }

    void fixDelimitedOverlaps_data()
    {
        // Each row lists the five entries before and after FixDelimitedOverlaps, -1 for missing.
        QTest::addColumn<bool>("delimited");
        QTest::addColumn<QList<int>>("entries"); // -1: missing
        QTest::addColumn<QList<int>>("expected");
        // Two fields may share a column; each earlier field beyond two is moved to the lowest
        // later column holding fewer than two. For 2,2,2,2,2 the last two stay on 2, the first
        // goes to 3, the second joins it, and with 3 full the third goes to 4.
        QTest::newRow("three on 1")
            << true << QList<int> {1, 1, 1, 2, 3} << QList<int> {2, 1, 1, 2, 3};
        QTest::newRow("five on 2")
            << true << QList<int> {2, 2, 2, 2, 2} << QList<int> {3, 3, 4, 2, 2};
        QTest::newRow("two sharing kept")
            << true << QList<int> {3, 3, 1, 2, 4} << QList<int> {3, 3, 1, 2, 4};
        QTest::newRow("three on 3, 4 free")
            << true << QList<int> {3, 3, 3, 1, 2} << QList<int> {4, 3, 3, 1, 2};
        // Column 4 already holds two, so the field moved off 3 goes on to 5.
        QTest::newRow("next column full, skip it")
            << true << QList<int> {3, 3, 3, 4, 4} << QList<int> {5, 3, 3, 4, 4};
        QTest::newRow("four on 1 fill 2 then 3")
            << true << QList<int> {1, 1, 1, 1, 2} << QList<int> {2, 3, 1, 1, 2};
        QTest::newRow("missing entries take no part")
            << true << QList<int> {-1, 1, 1, 1, -1} << QList<int> {-1, 2, 1, 1, -1};
        // A fixed format has no columns to share, so its entries stay as they are.
        QTest::newRow("fixed format untouched")
            << false << QList<int> {1, 1, 1, 1, 1} << QList<int> {1, 1, 1, 1, 1};
    }
    void fixDelimitedOverlaps()
    {
        QFETCH(bool, delimited);
        QFETCH(QList<int>, entries);
        QFETCH(QList<int>, expected);
        clsMergeFormat f = withEntries(delimited, entries);
        f.FixDelimitedOverlaps();
        QCOMPARE(entriesOf(f), expected);
    }

    void formatsAreEqual_data()
    {
        // Each row names one change made to a copy and whether the two formats should still
        // compare equal.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same") << "" << true;
        QTest::newRow("date format") << "dateFormat" << false;
        QTest::newRow("number language") << "numberLanguage" << false;
        QTest::newRow("segmentation") << "delimited" << false;
        // The delimiter is compared with its letter case, while missing values are compared as
        // text ignoring case.
        QTest::newRow("delimiter letter case") << "delimiterCase" << false;
        QTest::newRow("one field value") << "value" << false;
        QTest::newRow("missing values compared as text, ignoring case") << "missingCase" << true;
        QTest::newRow("missing value against a number") << "missingVsNumber" << false;
    }
    void formatsAreEqual()
    {
        QFETCH(QString, change);
        QFETCH(bool, equal);
        clsMergeFormat a = withEntries(true, {1, 2, 3, 4, 5});
        a.Delimiter = QStringLiteral("<tab>");
        // A missing start holding text, for the rows that compare missing values.
        a.Field(2).Start = MergeValue::fromText(QStringLiteral("abc"));
        clsMergeFormat b;
        b.copy(a);
        if (change == "dateFormat")
            b.DateFormat = 3;
        else if (change == "numberLanguage")
            b.NumberLanguage = QStringLiteral("de_DE");
        else if (change == "delimited")
            b.Delimited = false;
        else if (change == "delimiterCase")
            b.Delimiter = QStringLiteral("<TAB>");
        else if (change == "value")
            b.Field(5).FieldEnd = MergeValue(9);
        else if (change == "missingCase")
            b.Field(2).Start = MergeValue::fromText(QStringLiteral("ABC"));
        else if (change == "missingVsNumber")
            b.Field(2).Start = MergeValue(0);
        // Compared both ways, so the comparison must give the same answer from either side.
        QCOMPARE(a.FormatsAreEqual(b), equal);
        QCOMPARE(b.FormatsAreEqual(a), equal);
    }

    // "," saved as "<comma>" reads back as ",": equal to the format saved.
    void commaSurvivesTheFile()
    {
        clsMergeFormat a;
        a.RestoreFromFile(dir.filePath(QStringLiteral("absent.fmt")), true);
        a.Delimited = true;
        a.Delimiter = QStringLiteral(",");
        const QString path = dir.filePath(QStringLiteral("comma.fmt"));
        QVERIFY(!a.SaveToFile(path, true));
        clsMergeFormat b;
        b.RestoreFromFile(path, true);
        QCOMPARE(b.Delimiter, QStringLiteral(","));
        QVERIFY(b.FormatsAreEqual(a));
    }

    void defaultIsTheFormatOfAnEmptyStore()
    {
        // Default and a restore from a missing file must match, and the default must pass the
        // range check.
        clsMergeFormat restored;
        restored.RestoreFromFile(dir.filePath(QStringLiteral("absent.fmt")), true);
        QVERIFY(clsMergeFormat::Default().FormatsAreEqual(restored));
        QCOMPARE(clsMergeFormat::Default().RangeProblem(), QString());
    }

    void rangeProblem_data()
    {
        // Each row sets one item of one field, given by its 1-based position, or the date format,
        // and gives the message RangeProblem should return.
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("item"); // 0 entry, 1 start, 2 length, 3 end, 4 date format
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("problem");
        // Entries lie in 1 to 256, starts in 1 to 32767, ends in 0 to 32767, lengths may be 0, a
        // missing item is not ranged, and date formats lie in 0 to 11.
        QTest::newRow("last column laid out") << 2 << 0 << "256"
                                              << "";
        QTest::newRow("entry beyond the columns") << 2 << 0 << "257"
                                                  << "the Drug entry 257 lies outside 1 to 256";
        QTest::newRow("start 0") << 1 << 1 << "0"
                                 << "the Adverse Event start 0 lies outside 1 to 32767";
        QTest::newRow("length 0") << 3 << 2 << "0"
                                  << "";
        QTest::newRow("end negative") << 5 << 3 << "-1"
                                      << "the Date end -1 lies outside 0 to 32767";
        QTest::newRow("missing item passes") << 4 << 1 << "x"
                                             << "";
        // Date-format rows leave the field column at 0, which the test does not use.
        QTest::newRow("date format 11") << 0 << 4 << "11"
                                        << "";
        QTest::newRow("date format 12") << 0 << 4 << "12"
                                        << "the date format 12 lies outside 0 to 11";
    }
    void rangeProblem()
    {
        QFETCH(int, field);
        QFETCH(int, item);
        QFETCH(QString, value);
        QFETCH(QString, problem);
        clsMergeFormat f = clsMergeFormat::Default();
        if (item == 4) {
            f.DateFormat = qint16(value.toInt());
        } else {
            clsMergeField& target = f.Field(field);
            // Pointers to the four items let the item column pick which one to set.
            MergeValue* items[]
                = {&target.Entry, &target.Start, &target.FieldLength, &target.FieldEnd};
            *items[item] = MergeValue::fromText(value);
        }
        QCOMPARE(f.RangeProblem(), problem);
    }

    void copyIsIndependent()
    {
        // b.copy(a) must give an equal format whose fields can change without changing a's.
        clsMergeFormat a = withEntries(true, {5, 4, 3, 2, 1});
        clsMergeFormat b;
        b.copy(a);
        QVERIFY(b.FormatsAreEqual(a));
        b.Field(1).Entry = MergeValue(9);
        QCOMPARE(a.Field(1).Entry.toInt(), 5);
    }
};

QTEST_GUILESS_MAIN(tst_clsMergeFormat)
#include "tst_clsMergeFormat.moc"
