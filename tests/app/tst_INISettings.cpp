// Tests of the settings store (QSettings and INI files) and of the conversion
// of stored texts into typed values.
#include "SmallDisk.h"
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "platform/IniFile.h"
#include "platform/ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace INISettings;

// Registers QVariantList so it can serve as a QTest data column in convert_data.
Q_DECLARE_METATYPE(QVariantList)

namespace {
// Store file of a settings name, as QSettings keeps it.
QString storeFile(const QString& name)
{
    // Builds a QSettings with the store's format, scope and organisation only to ask for its file
    // path; nothing is written.
    return QSettings(
        QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Arbelon Systems"), name)
        .fileName();
}
} // namespace

class tst_INISettings : public QObject {
    Q_OBJECT
private:
    // Holds the HOME folder used for the store and every INI file the tests write.
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        QVERIFY(dir.isValid());
        // The store lives below HOME: keep it in this test's own folder even
        // when the executable is run by hand.
        qputenv("HOME", dir.filePath("home").toLocal8Bit());
        QVERIFY(storeFile("Vigitrax").startsWith(dir.path()));
        // This 15360 by 11520 screen sets the window-rectangle limits that the convert rows
        // expect.
        SetScreenSizeFunction([] { return QSizeF(15360, 11520); });
    }
    void init()
    {
        // Resets the help file before each test, because resolveSettingsFileName changes it and
        // the default store is named after it ("Vigitrax").
        ProgramState::Current().helpFile = QStringLiteral("/opt/vigitrax/help/Vigitrax.chm");
    }

    void resolveSettingsFileName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("use");
        QTest::addColumn<QString>("helpFile");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("resolvedUse");
        const QString help = "/opt/vigitrax/help/Vigitrax.chm";
        // With use 1 (automatic), an empty name picks the store and sets use to 0, and a given
        // name becomes an INI file with ".INI" appended and use -1.
        QTest::newRow("empty name, automatic: store named after help file")
            << "" << 1 << help << "Vigitrax" << 0;
        QTest::newRow("file name, automatic: INI file")
            << "Formats" << 1 << help << "Formats.INI" << -1;
        QTest::newRow("file name, store: names the store")
            << "Formats" << 0 << help << "Formats" << 0;
        QTest::newRow("file name trimmed") << "  my.fmt " << 1 << help << "my.fmt" << -1;
        QTest::newRow("empty name, forced INI") << "" << -1 << help << "Vigitrax.INI" << -1;
        // A non-zero use other than 1 keeps its value but still gives an INI name.
        QTest::newRow("other non-zero counts as INI") << "x" << 5 << help << "x.INI" << 5;
        // ".INI" is still appended because the only dot is in a folder name, not in the file name.
        QTest::newRow("dot only in the folder")
            << "/a.b/settings" << 1 << help << "/a.b/settings.INI" << -1;
        // Without a help file the store takes the program's name, here the test executable's name.
        QTest::newRow("no help file: the program's name") << "" << 1 << ""
                                                          << "tst_INISettings" << 0;
    }
    void resolveSettingsFileName()
    {
        QFETCH(QString, fileName);
        QFETCH(int, use);
        QFETCH(QString, helpFile);
        QFETCH(QString, name);
        QFETCH(int, resolvedUse);
        ProgramState::Current().helpFile = helpFile;
        QCOMPARE(ResolveSettingsFileName(fileName, use), name);
        // use is an in-out argument: the resolved choice is written back.
        QCOMPARE(use, resolvedUse);
    }

    void convert_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("defaults");
        QTest::addColumn<int>("code");
        QTest::addColumn<QVariantList>("expected");
        using V = QVariantList;
        auto i16 = [](int v) { return QVariant::fromValue(qint16(v)); };
        auto i32 = [](int v) { return QVariant::fromValue(qint32(v)); };
        auto f = [](double v) { return QVariant::fromValue(float(v)); };
        // The bad "x" and the missing third item take their defaults 2 and 3.
        QTest::newRow("int: bad item and missing item take defaults")
            << "5,x" << 3 << "1,2,3" << 2 << V {i16(5), i16(2), i16(3)};
        // 40000 does not fit a 16-bit integer, so the default 7 is used.
        QTest::newRow("int: out of range") << "40000" << 1 << "7" << 2 << V {i16(7)};
        // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
        QTest::newRow("int: banker's rounding")
            << "2.5,3.5,-2.5" << 3 << "0,0,0" << 2 << V {i16(2), i16(4), i16(-2)};
        QTest::newRow("int: bounds kept")
            << "-32768,32767" << 2 << "0,0" << 2 << V {i16(-32768), i16(32767)};
        // The smallest qint32 value is rejected even though it fits the type; the next value up is
        // accepted.
        QTest::newRow("long: smallest 32-bit is out of range")
            << "-2147483648" << 1 << "9" << 3 << V {i32(9)};
        QTest::newRow("long: one above is in range")
            << "-2147483647" << 1 << "9" << 3 << V {i32(-2147483647)};
        QTest::newRow("int: empty middle item takes default")
            << "1,,3" << 3 << "7,8,9" << 2 << V {i16(1), i16(8), i16(3)};
        // When the default list runs out, the missing item becomes 0.
        QTest::newRow("int: missing default item is 0")
            << "" << 2 << "4" << 2 << V {i16(4), i16(0)};
        // 1e39 is beyond the float range, so the second item takes its default 1.5.
        QTest::newRow("single") << "2.5,1e39" << 2 << "0,1.5" << 4 << V {f(2.5), f(1.5)};
        QTest::newRow("double") << "0.1" << 1 << "0" << 5 << V {QVariant(0.1)};
        QTest::newRow("text: quoted item holds the delimiter")
            << "\"a,b\",c" << 2 << "" << 8 << V {"a,b", "c"};
        // An empty middle text item stays empty instead of taking its default, unlike the int row
        // above.
        QTest::newRow("text: empty middle item stays empty")
            << "a,,c" << 3 << "x,y,z" << 8 << V {"a", "", "c"};
        QTest::newRow("text: doubled quote inside quotes")
            << "\"say \"\"hi\"\"\",b" << 2 << "" << 8 << V {"say \"hi\"", "b"};
        // An unquoted item that contains a quote becomes empty, not its default "x".
        QTest::newRow("text: unquoted item with a quote counts as empty")
            << "a\"b,c" << 2 << "x,y" << 8 << V {"", "c"};
        QTest::newRow("text: items beyond count ignored")
            << "a,b,c" << 2 << "" << 8 << V {"a", "b"};
        // The empty item after a trailing delimiter takes the default "y", unlike an empty middle
        // item.
        QTest::newRow("text: trailing delimiter, default for the rest")
            << "a," << 2 << "x,y" << 8 << V {"a", "y"};
        // Defaults are split with the same quoting rules, so "y,z" stays one item.
        QTest::newRow("text: empty text takes every default")
            << "" << 2 << "x,\"y,z\"" << 8 << V {"x", "y,z"};
        QTest::newRow("unknown code is text") << "7" << 1 << "" << 99 << V {"7"};
        QTest::newRow("whole text: tilde is empty") << "~" << 1 << "d" << 11 << V {""};
        QTest::newRow("whole text: empty gives default") << "" << 1 << "d,e" << 11 << V {"d,e"};
        QTest::newRow("whole text: not split") << "a,b" << 1 << "" << 11 << V {"a,b"};
        // Expected values: left 20000 becomes 15360 - 500 = 14860, top -100 becomes 0, and width
        // and height are capped at the screen's 15360 and 11520.
        QTest::newRow("window rect kept on the screen")
            << "20000,-100,20000,20000" << 4 << "0,0,0,0" << 10
            << V {f(14860), f(0), f(15360), f(11520)};
        QTest::newRow("window rect inside the screen unchanged")
            << "100,200,3000,4000" << 4 << "0,0,0,0" << 10 << V {f(100), f(200), f(3000), f(4000)};
        // With two values, the second is read as the top: 20000 becomes 11520 - 400 = 11120, and
        // -5 becomes 0.
        QTest::newRow("window rect: only the values asked for")
            << "-5,20000" << 2 << "0,0" << 10 << V {f(0), f(11120)};
        // "TRUE", "1" and "yes" read as true and "false" and "0" read as false, whatever the
        // defaults say.
        QTest::newRow("boolean") << "TRUE,1,yes,false,0" << 5 << "0,0,False,1,1" << 12
                                 << V {true, true, false, false, false};
        QTest::newRow("boolean: bad item takes default's truth")
            << "maybe" << 1 << "true" << 12 << V {true};
    }
    void convert()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, defaults);
        QFETCH(int, code);
        QFETCH(QVariantList, expected);
        QVariantList values;
        // The last three arguments are the delimiter, the decimal separator and whether the
        // locale's decimal separator is used.
        ConvertSettingValues(text, count, defaults, values, code, ",", ".", false);
        QCOMPARE(values.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            // The type ids are compared first, because QVariant equality can hold across different
            // numeric types.
            QCOMPARE(values.at(i).typeId(), expected.at(i).typeId());
            QCOMPARE(values.at(i), expected.at(i));
        }
    }

    void localeDecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("localeDecimal");
        QTest::addColumn<double>("expected");
        QTest::newRow("point stored, comma locale") << "2.5"
                                                    << "." << true << 2.5;
        QTest::newRow("comma stored and named") << "2,5"
                                                << "," << true << 2.5;
        QTest::newRow("files use the C locale") << "2.5"
                                                << "." << false << 2.5;
    }
    void localeDecimal()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(bool, localeDecimal);
        QFETCH(double, expected);
        // A German locale uses a comma as its decimal separator; the default is restored before
        // the compare so a failed check cannot leave it in place for later tests.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QVariantList values;
        // A delimiter that does not split "2,5".
        ConvertSettingValues(text, 1, "0", values, TypeSingle, ";", separator, localeDecimal);
        QLocale::setDefault(QLocale::c());
        QCOMPARE(values.at(0).toDouble(), expected);
    }

    void noScreenLeavesRectanglesAsRead()
    {
        // An empty screen size turns clamping off; the real size is put back before the compare so
        // a failure cannot leave it unset.
        SetScreenSizeFunction([] { return QSizeF(); });
        QVariantList values;
        ConvertSettingValues("-10,99999", 2, "0,0", values, TypeWindowRect, ",", ".", false);
        SetScreenSizeFunction([] { return QSizeF(15360, 11520); });
        QCOMPARE(
            values, QVariantList({QVariant::fromValue(-10.0f), QVariant::fromValue(99999.0f)}));
    }

    void readSettingFromText_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The first "Within=" found is the one inside "GroupDaysWithin", so 30 is read, not 5.
        QTest::newRow("key inside a longer key") << "Within"
                                                 << "GroupDaysWithin=30\r\nWithin=5\r\n"
                                                 << "30";
        // The key matches regardless of case, and the value runs up to the CR with its trailing
        // space kept.
        QTest::newRow("case-insensitive, up to CR") << "mode"
                                                    << "A=1\r\nMODE=2 \r\nB=3"
                                                    << "2 ";
        QTest::newRow("last line without CR") << "B"
                                              << "A=1\r\nB=3"
                                              << "3";
        QTest::newRow("missing key gives default") << "C"
                                                   << "A=1\r\n"
                                                   << "dflt";
    }
    void readSettingFromText()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QVariantList values;
        // The default "dflt" is used only when the key is missing.
        ReadSettingFromText(key, "dflt", text, values, 1, TypeText);
        QCOMPARE(values.value(0).toString(), expected);
    }

    void storeRoundTrip_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("use");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("readBack");
        const QString ini = dir.filePath("rt.ini");
        QTest::newRow("store: plain") << "" << 1 << "C:/a/b.vxs"
                                      << "C:/a/b.vxs";
        QTest::newRow("store: tab kept") << "" << 1 << "a\tb"
                                         << "a\tb";
        // The store trims spaces from the value when it is read back.
        QTest::newRow("store: trimmed on read") << "" << 1 << "  x  "
                                                << "x";
        QTest::newRow("store: quoted items") << "" << 1 << "\"a,b\",c"
                                             << "\"a,b\",c";
        // An INI file stores the tab through a marker and turns it back into a tab on reading.
        QTest::newRow("INI: tab through marker") << ini << 1 << "a\tb"
                                                 << "a\tb";
        QTest::newRow("INI: two quoted items") << ini << 1 << "\"a,b\",\"c\""
                                               << "\"a,b\",\"c\"";
        QTest::newRow("INI: quoted then unquoted item") << ini << 1 << "\"a,b\",c"
                                                        << "\"a,b\",c";
        QTest::newRow("INI: one quoted item") << ini << 1 << "\"a,b\""
                                              << "\"a,b\"";
        // use -1 forces an INI file even though a file name with an extension is given.
        QTest::newRow("INI: comma list") << ini << -1 << "1,2,3"
                                         << "1,2,3";
    }
    void storeRoundTrip()
    {
        QFETCH(QString, fileName);
        QFETCH(int, use);
        QFETCH(QString, value);
        QFETCH(QString, readBack);
        SaveINISetting("Section", "Key", value, fileName, use, ",");
        QVariantList values;
        ReadINISetting(
            "Section", "Key", "dflt", fileName, values, 1, TypeWholeText, use, ",", ".", false);
        QCOMPARE(values.value(0).toString(), readBack);
    }

    void quotedItemsReadBackAsItems_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("store") << QString();
        QTest::newRow("INI") << dir.filePath("items.ini");
    }
    void quotedItemsReadBackAsItems()
    {
        QFETCH(QString, fileName);
        // With use omitted, the store is used for an empty name and the INI file for a path; in
        // both, quoted items must read back as separate items.
        SaveINISetting("List", "Items", "\"a,b\",c", fileName);
        QVariantList values;
        ReadINISetting("List", "Items", "", fileName, values, 2, TypeText);
        QCOMPARE(values, QVariantList({"a,b", "c"}));
        SaveINISetting("List", "One", "\"a,b\"", fileName);
        // The list from the previous read is reused; only one item is stored, so only the first
        // value is checked.
        ReadINISetting("List", "One", "", fileName, values, 2, TypeText);
        QCOMPARE(values.value(0).toString(), QString("a,b"));
    }

    void storeLayout()
    {
        // Empty file name: the store named after the help file, one group per
        // section, the tab stored as itself.
        SaveINISetting("MRUFiles", "1", "x\ty");
        QSettings s(QSettings::IniFormat, QSettings::UserScope, "Arbelon Systems", "Vigitrax");
        QCOMPARE(s.value("MRUFiles/1").toString(), QString("x\ty"));
        // A named store; ".ini" of the name is dropped for the store.
        SaveINISetting("Sec", "K", "v", "Formats", 0);
        // Both names end in the same "Formats" store, which the two reads below confirm.
        SaveINISetting("Sec", "K2", "w", "Formats.ini", 0);
        QSettings f(QSettings::IniFormat, QSettings::UserScope, "Arbelon Systems", "Formats");
        QCOMPARE(f.value("Sec/K").toString(), QString("v"));
        QCOMPARE(f.value("Sec/K2").toString(), QString("w"));
        // The same name with choice 1 is the INI file Formats.INI.
        SaveINISetting("Sec", "K", "ini", "Formats", 1);
        QCOMPARE(IniFile::ReadString(IniFile::ConfigFolder() + "/Formats.INI", "Sec", "K", ""),
            QString("ini"));
        QCOMPARE(ReadINIValue("Sec", "K", "", TypeText, "Formats", 0).toString(), QString("v"));
        QCOMPARE(ReadINIValue("Sec", "K", "", TypeText, "Formats", 1).toString(), QString("ini"));
    }

    void storeKeysIgnoreCase()
    {
        SaveINISetting("Window", "Left", "100");
        // Section and key names match regardless of case on reading.
        QCOMPARE(ReadINIValue("WINDOW", "left", "0", TypeInteger).toInt(), 100);
        SaveINISetting("window", "LEFT", "200");
        QCOMPARE(ReadINIValue("Window", "Left", "0", TypeInteger).toInt(), 200);
        QSettings s(QSettings::IniFormat, QSettings::UserScope, "Arbelon Systems", "Vigitrax");
        s.beginGroup("Window");
        // Overwriting through a differently cased name updates the value but keeps the key's first
        // spelling.
        QCOMPARE(s.childKeys(), QStringList({"Left"}));
    }

    void emptyValues()
    {
        // An empty stored value: the store gives an empty text, which the
        // conversion fills from the default; an INI file gives the default text.
        SaveINISetting("E", "K", "");
        QVariantList values;
        ReadINISetting("E", "K", "a,b", "", values, 2, TypeText);
        QCOMPARE(values, QVariantList({"a", "b"}));
        const QString ini = dir.filePath("empty.ini");
        SaveINISetting("E", "K", "", ini);
        ReadINISetting("E", "K", "a,b", ini, values, 1, TypeWholeText);
        QCOMPARE(values.value(0).toString(), QString("a,b"));
        // A key missing from the INI file gives the default text, converted to 7.
        ReadINISetting("E", "Missing", "7", ini, values, 1, TypeInteger);
        QCOMPARE(values.value(0).toInt(), 7);
    }

    void longIniValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("storedLength");
        // Every item is eight characters ("item" plus three digits and a comma), so the commas
        // fall at 7, 15, ... and lastIndexOf(',', 31999) finds the comma at 31999.
        QString items;
        while (items.size() < 40000)
            items += QStringLiteral("item%1,").arg(items.size() % 1000, 3, 10, QChar('0'));
        items.truncate(40000);
        const int lastComma = int(items.lastIndexOf(',', 31999));
        // The stored text ends just before that comma, so its length equals the comma's index.
        QTest::newRow("cut before the last delimiter at or before 32000") << items << lastComma;
        QTest::newRow("no delimiter: first 32000") << QString(40000, 'x') << 32000;
        QTest::newRow("exactly 32000 kept") << QString(32000, 'y') << 32000;
    }
    void longIniValues()
    {
        QFETCH(QString, value);
        QFETCH(int, storedLength);
        const QString ini = dir.filePath("long.ini");
        // The delimiter "," tells the save where a long value may be cut.
        SaveINISetting("L", "K", value, ini, -1, ",");
        const QString stored = IniFile::ReadString(ini, "L", "K", "");
        QCOMPARE(stored.size(), storedLength);
        QCOMPARE(stored, value.left(storedLength));
    }

    void valueBeyondTheLargestBufferReadsCut()
    {
        // Written by another program: longer than the largest read the store
        // allows, so it comes back as its first 32767 characters, with the tab
        // marker left as it is.
        const QString ini = dir.filePath("huge.ini");
        // The value is written straight to the file, so its tab marker is not produced by
        // SaveINISetting.
        const QString value = "<~~tab~~>" + QString(40000, 'z');
        QVERIFY(IniFile::WriteString(ini, "H", "K", value));
        QVariantList values;
        ReadINISetting("H", "K", "", ini, values, 1, TypeWholeText);
        QCOMPARE(values.value(0).toString(), value.left(32767));
    }

    // On a nearly full disk a settings write that does not fit leaves the
    // file byte for byte as it was, and the user is told once; with room
    // again the next write goes in.
    void fullDiskLeavesTheFileAsItWas()
    {
        const QString mounted = dir.filePath("small");
        SmallDisk disk;
        // A non-empty reason means the small disk could not be mounted, and the test is skipped.
        const QString why = disk.mount(mounted, 64);
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        // The store file sits one folder below the path setPath takes, so the parent of its folder
        // is kept and the scope guard restores it.
        QDir config = QFileInfo(storeFile("Vigitrax")).dir();
        config.cdUp();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, mounted);
        const auto back = qScopeGuard(
            [&] { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path()); });
        // 181 writes spread over six sections make the file bigger than 4096 bytes, which is
        // checked below.
        for (int i = 1; i <= 181; ++i)
            SaveINISetting(QStringLiteral("Section%1").arg(i % 6), QStringLiteral("Key%1").arg(i),
                QStringLiteral("value %1 of the settings").arg(i));
        const QString file = storeFile("Vigitrax");
        QVERIFY(file.startsWith(mounted));
        const QByteArray before = TestEnvironment::readFile(file);
        QVERIFY(before.size() > 4096);

        QVERIFY(disk.fill(4096));
        // Records the prompts shown so the count and text can be checked.
        ScriptedPrompts prompts;
        SaveINISetting("Window", "Left", "1234");
        SaveINISetting("Section1", "Key1", "changed");
        QCOMPARE(TestEnvironment::readFile(file), before);
        // Besides the unchanged file, the folder holds no other file, hidden or not, after the
        // failed writes.
        QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden),
            QStringList {"Vigitrax.ini"});
        QCOMPARE(ReadINIValue("Section1", "Key1", "", TypeText).toString(),
            QString("value 1 of the settings"));
        // Two writes failed, but only one "Settings Not Saved" prompt was shown.
        QCOMPARE(prompts.titles(), QStringList {"Settings Not Saved"});
        QVERIFY2(prompts.shown.first().text.contains(": Disk full."),
            qPrintable(prompts.shown.first().text));

        disk.empty();
        SaveINISetting("Section1", "Key1", "changed");
        QCOMPARE(ReadINIValue("Section1", "Key1", "", TypeText).toString(), QString("changed"));
        // The successful write after room returns shows no new prompt.
        QCOMPARE(prompts.shown.size(), 1);
    }

    void getPersonalFolder()
    {
        const QString folder = GetPersonalFolder();
        QVERIFY(!folder.isEmpty());
        // The personal folder lies under the HOME set in initTestCase.
        QVERIFY(folder.startsWith(dir.path()));
    }
};

QTEST_GUILESS_MAIN(tst_INISettings)
#include "tst_INISettings.moc"
