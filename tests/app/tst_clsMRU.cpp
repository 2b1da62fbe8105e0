// Tests of the recent-studies list: adding with the size limit and without
// duplicates, loading from and saving to the settings store, and surviving a
// restart of the program.
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "app/clsMRU.h"
#include "platform/FileLayer.h"

#include <QScopeGuard>
#include <QTest>
#include <QUuid>

#include <memory>

namespace {

// The default "<missing>" lets a test tell a key that is absent from one stored with an empty
// value.
QString stored(const QString& key)
{
    // TypeWholeText is passed so the value comes back as one string; the load data below expects
    // paths with commas to stay whole.
    return INISettings::ReadINIValue(
        clsMRU::Section, key, QStringLiteral("<missing>"), INISettings::TypeWholeText)
        .toString();
}

// Writes one key of the list's section, for building a store before a clsMRU is constructed.
void store(const QString& key, const QString& value)
{
    INISettings::SaveINISetting(clsMRU::Section, key, value);
}

} // namespace

class tst_clsMRU : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    // Every case starts on a settings store of its own.
    void init()
    {
        // A new UUID each time gives every case a help-file path no earlier case has used.
        ProgramState::Current().helpFile = QStringLiteral("/nowhere/mru-")
            + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".chm");
    }

    void add_data()
    {
        QTest::addColumn<int>("maxCount");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("atEnd");
        QTest::addColumn<QStringList>("after");
        const QStringList six
            = {"/s/6.VXS", "/s/5.VXS", "/s/4.VXS", "/s/3.VXS", "/s/2.VXS", "/s/1.VXS"};
        // Adding at the top when the list is already at MaxCount drops the entry at the bottom.
        QTest::newRow("seventh path drops the oldest")
            << 6 << six << "/s/7.VXS" << false
            << QStringList {"/s/7.VXS", "/s/6.VXS", "/s/5.VXS", "/s/4.VXS", "/s/3.VXS", "/s/2.VXS"};
        // A path already listed is moved, not duplicated, so the count stays at six.
        QTest::newRow("listed path moves to the top")
            << 6 << six << "/s/3.VXS" << false
            << QStringList {"/s/3.VXS", "/s/6.VXS", "/s/5.VXS", "/s/4.VXS", "/s/2.VXS", "/s/1.VXS"};
        // Matching is case sensitive: "/S/3.vxs" is a new entry and pushes "/s/1.VXS" out.
        QTest::newRow("a path in other letter case is another file")
            << 6 << six << "/S/3.vxs" << false
            << QStringList {"/S/3.vxs", "/s/6.VXS", "/s/5.VXS", "/s/4.VXS", "/s/3.VXS", "/s/2.VXS"};
        // The comparison trims blanks, but the stored entry keeps the text as given, blanks
        // included.
        QTest::newRow("listed path matched trimmed")
            << 6 << QStringList {"/a.VXS", "/b.VXS"} << "  /b.VXS " << false
            << QStringList {"  /b.VXS ", "/a.VXS"};
        // With atEnd true the new path goes at the bottom.
        QTest::newRow("at the end keeps the order")
            << 6 << QStringList {"/a.VXS"} << "/b.VXS" << true << QStringList {"/a.VXS", "/b.VXS"};
        // When appending at a full list, the new path is the one dropped; existing entries stay.
        QTest::newRow("at the end beyond the limit is dropped")
            << 2 << QStringList {"/a.VXS", "/b.VXS"} << "/c.VXS" << true
            << QStringList {"/a.VXS", "/b.VXS"};
        QTest::newRow("first path of an empty list")
            << 6 << QStringList {} << "/a.VXS" << false << QStringList {"/a.VXS"};
        // MaxCount 0 means even the first path is not kept.
        QTest::newRow("limit 0 keeps nothing")
            << 0 << QStringList {} << "/a.VXS" << false << QStringList {};
    }
    void add()
    {
        QFETCH(int, maxCount);
        QFETCH(QStringList, before);
        QFETCH(QString, path);
        QFETCH(bool, atEnd);
        QFETCH(QStringList, after);
        clsMRU mru;
        mru.MaxCount = maxCount;
        // Adding each path with atEnd true keeps the given order, so the first element of before
        // ends up first in the list.
        for (const QString& p : before)
            mru.Add(p, true);
        mru.Add(path, atEnd);
        QCOMPARE(mru.NewEnum(), after);
        QCOMPARE(mru.Count(), int(after.size()));
    }

    void positions()
    {
        clsMRU mru;
        for (const char* p : {"/a.VXS", "/b.VXS", "/c.VXS"})
            mru.Add(QString::fromLatin1(p), true);
        // ITEM counts from 1, so ITEM(2) is the second entry; 0 and any index past Count give an
        // empty string.
        QCOMPARE(mru.ITEM(2), QStringLiteral("/b.VXS"));
        QCOMPARE(mru.ITEM(0), QString());
        QCOMPARE(mru.ITEM(4), QString());
        // Click moves the entry at that 1-based position to the top, as opening a listed study
        // does.
        mru.Click(3);
        QCOMPARE(mru.NewEnum(), (QStringList {"/c.VXS", "/a.VXS", "/b.VXS"}));
        // Remove also takes a 1-based position: 2 removes "/a.VXS", which Click had just moved
        // into second place.
        mru.Remove(2);
        mru.Remove(9); // outside the list: nothing
        QCOMPARE(mru.NewEnum(), (QStringList {"/c.VXS", "/b.VXS"}));
    }

    void load_data()
    {
        QTest::addColumn<QStringList>("keys"); // values of keys 1, 2, 3, ...
        QTest::addColumn<QString>("maxCount"); // "" when not stored
        QTest::addColumn<QStringList>("loaded");
        // Keys are read from "1" upwards and stop at the first empty one, so "/d.VXS" under key 4
        // is never loaded.
        QTest::newRow("an empty key ends the list") << QStringList {
            "/a.VXS", "/b.VXS", "", "/d.VXS"} << "" << QStringList {"/a.VXS", "/b.VXS"};
        QTest::newRow("paths with commas and blanks stay whole")
            << QStringList {"/data/Trial, phase 2/x.VXS", "/my studies/y.VXS"} << ""
            << QStringList {"/data/Trial, phase 2/x.VXS", "/my studies/y.VXS"};
        QTest::newRow("stored limit applies while loading") << QStringList {
            "/a.VXS", "/b.VXS", "/c.VXS"} << "2" << QStringList {"/a.VXS", "/b.VXS"};
        // A repeated path ends up at the place of its later entry, as adding each one at the end
        // would put it.
        QTest::newRow("a path stored twice is listed once, as stored last")
            << QStringList {"/a.VXS", "/b.VXS", "/a.VXS"} << "" << QStringList {"/b.VXS", "/a.VXS"};
        QTest::newRow("nothing stored") << QStringList {} << "" << QStringList {};
    }
    void load()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, maxCount);
        QFETCH(QStringList, loaded);
        // Stored values go under keys "1", "2", ... in the order of the row's list.
        for (int n = 0; n < keys.size(); ++n)
            store(QString::number(n + 1), keys.at(n));
        if (!maxCount.isEmpty())
            store(QStringLiteral("MaxCount"), maxCount);
        // Constructing a clsMRU reads its list from the store; no separate load call is made.
        clsMRU mru;
        QCOMPARE(mru.NewEnum(), loaded);
    }

    void saveEmptiesOldKeys()
    {
        // Six old paths fill keys 1 to 6, so Save must clear the four it no longer needs.
        for (int n = 1; n <= 6; ++n)
            store(QString::number(n), QStringLiteral("/old%1.VXS").arg(n));
        {
            clsMRU mru;
            // Empties the list that was loaded at construction, always removing position 1 until
            // Count is 0.
            while (mru.Count() > 0)
                mru.Remove(1);
            mru.Add(QStringLiteral("/a.VXS"), true);
            mru.Add(QStringLiteral("/b.VXS"), true);
            mru.Save();
            QCOMPARE(stored(QStringLiteral("1")), QStringLiteral("/a.VXS"));
            QCOMPARE(stored(QStringLiteral("2")), QStringLiteral("/b.VXS"));
            // Keys 3 to 6 must be gone, not just emptied, so stored() returns its default for
            // them.
            for (int n = 3; n <= 6; ++n)
                QCOMPARE(stored(QString::number(n)), QStringLiteral("<missing>"));
        }
        // A new object shows that the saved store now holds just the two new paths.
        clsMRU reloaded;
        QCOMPARE(reloaded.NewEnum(), (QStringList {"/a.VXS", "/b.VXS"}));
    }

    // A hand-edited store of thousands of paths, repeats among them, loads as adding
    // them one after another would list them.
    void thousandsOfStoredPathsLoadAsAdded_data()
    {
        QTest::addColumn<int>("maxCount");
        QTest::newRow("the usual limit") << 6;
        QTest::newRow("a limit raised by hand") << 5000;
        QTest::newRow("a limit below the stored paths") << 900;
    }
    void thousandsOfStoredPathsLoadAsAdded()
    {
        QFETCH(int, maxCount);
        QStringList paths;
        for (int n = 0; n < 2000; ++n)
            paths << QStringLiteral("/studies/%1.VXS").arg(n % 7 == 3 ? n / 2 : n);
        QStringList added;
        {
            clsMRU reference;
            // The reference list is built by adding at the end under the same limit; the loaded
            // list must match it exactly.
            reference.MaxCount = maxCount;
            for (const QString& path : std::as_const(paths))
                reference.Add(path, true);
            added = reference.NewEnum();
        }
        QList<QPair<QString, QString>> keys {{"MaxCount", QString::number(maxCount)}};
        for (int n = 0; n < paths.size(); ++n)
            keys.append({QString::number(n + 1), paths.at(n)});
        // All 2000 keys and MaxCount go into the store in one call, as a hand-edited file would
        // give them.
        INISettings::SaveStoreSettings(clsMRU::Section, keys);
        clsMRU mru;
        // MaxCount is also read from the store, so the limit is in place while the paths are
        // loaded.
        QCOMPARE(mru.MaxCount, maxCount);
        QCOMPARE(mru.NewEnum(), added);
    }

    // Saving a long list rewrites the store once, not once a path.
    void longListIsSavedInOneWrite()
    {
        clsMRU mru;
        // A limit above 2000 keeps every path, so none is dropped before saving.
        mru.MaxCount = 3000;
        for (int n = 1; n <= 2000; ++n)
            mru.Add(QStringLiteral("/studies/%1.VXS").arg(n), true);
        // Prefills the store with the current list, so the save measured below rewrites an
        // existing long store.
        INISettings::SaveStoreSettings(clsMRU::Section, [&] {
            QList<QPair<QString, QString>> keys;
            for (int n = 1; n <= mru.Count(); ++n)
                keys.append({QString::number(n), mru.ITEM(n)});
            return keys;
        }());
        // Each rename through the file layer is counted as one rewrite of the store.
        int writes = 0;
        FileLayer::SetHook([&](const QString& operation, const QString&) {
            writes += operation == QLatin1String("rename");
            return 0;
        });
        // The guard clears the hook when the function ends, including when a QCOMPARE fails and
        // returns early.
        const auto unhook = qScopeGuard([] { FileLayer::SetHook({}); });
        // The last study opened again: every path moves down one place.
        mru.Click(mru.Count());
        // Paths were added at the end, so the last entry is "/studies/2000.VXS"; clicking it moves
        // it to the top and shifts 1 to 1999 down one key each.
        mru.Save();
        // A single rename shows the 2000 keys were written together and not one by one.
        QCOMPARE(writes, 1);
        QCOMPARE(stored(QStringLiteral("1")), QStringLiteral("/studies/2000.VXS"));
        QCOMPARE(stored(QStringLiteral("2")), QStringLiteral("/studies/1.VXS"));
        // Key 2000 now holds 1999, and key 2001 was never written.
        QCOMPARE(stored(QStringLiteral("2000")), QStringLiteral("/studies/1999.VXS"));
        QCOMPARE(stored(QStringLiteral("2001")), QStringLiteral("<missing>"));
    }

    // The list and its limit outlive the object that kept them.
    void survivesRestart()
    {
        {
            clsMRU mru;
            // With a limit of 3, adding four paths at the top drops "/a.VXS".
            mru.MaxCount = 3;
            for (const char* p : {"/a.VXS", "/b.VXS", "/c.VXS", "/d.VXS"})
                mru.Add(QString::fromLatin1(p), false);
        }
        // Save is never called on the first object; everything below is read back from the store
        // by a new object.
        clsMRU again;
        QCOMPARE(again.MaxCount, 3);
        QCOMPARE(again.NewEnum(), (QStringList {"/d.VXS", "/c.VXS", "/b.VXS"}));
        // The limit itself is in the store, as text.
        QCOMPARE(stored(QStringLiteral("MaxCount")), QStringLiteral("3"));
    }
};

// QTEST_GUILESS_MAIN provides main() with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(tst_clsMRU)
#include "tst_clsMRU.moc"
