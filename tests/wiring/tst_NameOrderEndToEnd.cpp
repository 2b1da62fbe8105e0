// Names from end to end: adverse events and drugs merged into a new study from
// an import file in scrambled order come back in the study's one order of
// names wherever the program lists them: the engine input files (whose records
// the engines pair by position), the graph window's Go To list, the result
// table, the record browser and the Select Adverse Events list.
#include "EngineFolder.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "analysis/AnalysisRun.h"
#include "analysis/EngineLibrary.h"
#include "analysis/forms/frmCons.h"
#include "app/ProgramState.h"
#include "import/clsMergeFormat.h"
#include "maintenance/RecordListModel.h"
#include "platform/ScriptedPrompts.h"
#include "results/graphs/GotoGraphModel.h"
#include "results/graphs/GraphIndexFile.h"
#include "results/tables/ResultTableDatabase.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

// The list without repeats of neighbours: the order in which groups begin.
QStringList Runs(const QStringList& items)
{
    QStringList runs;
    for (const QString& item : items)
        if (runs.isEmpty() || runs.last() != item)
            runs << item;
    return runs;
}

// Every adverse event with every drug, adverse event first.
QStringList Pairs(const QStringList& adverseEvents, const QStringList& drugs)
{
    QStringList pairs;
    for (const QString& ae : adverseEvents)
        for (const QString& drug : drugs)
            pairs << ae + QLatin1Char('|') + drug;
    return pairs;
}

// The names of a selection file, and its codes by name.
QStringList ListedNames(const QByteArray& file, QHash<QString, QString>* names = nullptr)
{
    QStringList listed;
    for (const QByteArray& line : file.split('\n').mid(1)) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.isEmpty())
            continue;
        listed << text.mid(9);
        if (names)
            names->insert(text.left(8), text.mid(9));
    }
    return listed;
}

} // namespace

class tst_NameOrderEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void cleanup();
    void namesComeBackInTheStudysOrder_data();
    void namesComeBackInTheStudysOrder();

private:
    std::unique_ptr<StudyFixture> study;
};

void tst_NameOrderEndToEnd::cleanup()
{
    study.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_NameOrderEndToEnd::namesComeBackInTheStudysOrder_data()
{
    QTest::addColumn<QStringList>("adverseEvents"); // in the order expected
    QTest::addColumn<QStringList>("drugs");         // in the order expected

    // As SQLite's NOCASE has always ordered them: A-Z folded to a-z, so the
    // punctuation between 'Z' and 'a' goes before the letters.
    QTest::newRow("ASCII: punctuation, digits, letter case") << QStringList {"#1 rash", "(paren)",
        "10 mg", "2nd rash", "A[c", "A^c", "a_b", "a`b", "aab", "Abc", "Zeta", "zoster",
        "{brace}"} << QStringList {"aspirin", "b[1]", "b_2", "Beta", "Zinc"};
    QTest::newRow("accents among the letters")
        << QStringList {"Eczema", "Erythema", "Érythème", "Guillain-Barré syndrome", "Malaise",
               "Ménière's disease", "Menopause", "Myalgia", "Sjögren's syndrome", "Zona",
               "Αλλεργία"}
        << QStringList {"Aspirin", "émicab", "Ibuprofen", "Ölmedin", "Omeprazole", "Zentravir"};
    // Letters that no decomposition takes apart go where a dictionary files
    // them (æ ae, œ oe, ø o, ß ss, ł l, đ d, þ th), not after Z.
    QTest::newRow("letters a dictionary spells out")
        << QStringList {"Abdominal pain", "ÆSOP test", "Agranulocytosis", "Octreotide reaction",
               "Oedeme", "Œdème de Quincke", "ŒSOPHAGITE", "Ofloxacin rash", "Øresund fever",
               "Otitis", "Strasse", "Straße syndrome", "Strep throat", "Tetanus", "Þórr's disease",
               "Tinnitus", "Zona"}
        << QStringList {
               "Dabigatran", "Đakovo extract", "Dermacort", "Lisinopril", "Łódź serum", "Lupracin"};
    // Names a merge keeps apart that differ by their accents alone keep
    // NOCASE's order among themselves: the unaccented first.
    QTest::newRow("equal but for accents") << QStringList {"Menier", "Meniere",
        "Me\u0301nie\u0300re", "Méniere", "Ménière",
        "Menieres"} << QStringList {"Ol", "Olmedin", "Ölmedin", "Ölmedín", "Olmedine"};
}

void tst_NameOrderEndToEnd::namesComeBackInTheStudysOrder()
{
    QFETCH(QStringList, adverseEvents);
    QFETCH(QStringList, drugs);

    const EngineFolder engines;
    if (!engines.built())
        QSKIP("libOstrel8.so is not built in the program folder");
    study = std::make_unique<StudyFixture>();
    ProgramState::Current().userDataFolder = study->folder();

    // The import file names the pairs backwards, each on three dates.
    QByteArray lines;
    const QStringList pairs = Pairs(adverseEvents, drugs);
    for (qsizetype i = pairs.size() - 1; i >= 0; --i)
        for (int month = 1; month <= 3; ++month)
            lines += pairs[i].section(QLatin1Char('|'), 0, 0).toUtf8() + ','
                + pairs[i].section(QLatin1Char('|'), 1).toUtf8() + ',' + QByteArray::number(month)
                + ",100,0" + QByteArray::number(month) + "/15/2010\r\n";
    const QString importFile = study->file(QStringLiteral("reports.csv"));
    TestEnvironment::writeFile(importFile, lines);
    const clsMergeFormat format = StudyFixture::csvFormat();
    clsDB32API* db = study->db();
    db->MergeSampleData(importFile, format, QStringLiteral("Merged File"));

    // Everything selected, ordered by adverse event, windows over the reports.
    QList<QPair<qint32, bool>> all, allDrugs;
    for (auto rows = db->DataMember(NamedRecordset::AE); rows && rows->next();)
        all.append({rows->value(0).toInt(), true});
    for (auto rows = db->DataMember(NamedRecordset::Drug); rows && rows->next();)
        allDrugs.append({rows->value(0).toInt(), true});
    QCOMPARE(all.size(), adverseEvents.size());
    QCOMPARE(allDrugs.size(), drugs.size());
    db->SaveSelectionsFromListbox(all, QStringLiteral("Selected"), QStringLiteral("AE"));
    db->SaveSelectionsFromListbox(allDrugs, QStringLiteral("Intra"), QStringLiteral("Drug"));
    db->SaveStatisticalOptions(0, 100, 0, 99);
    for (const TimeWindowRow& w : db->GetTimeWindows(false).value_or(QList<TimeWindowRow>()))
        db->SaveTimeWindows(w.ID, QDate(2010, 1, 1), QDate(2010, 1, 1), QDate(2010, 12, 31));

    // The engine input files, as the engine got them.
    ScriptedPrompts prompts;
    QByteArray pcode, wells, dataIn;
    AnalysisRun::Hooks hooks;
    // Read in the run's own folder as the engine starts.
    hooks.callEngine = [&](const QString& programFolder, const QString& library, const char* entry,
                           const QString& work) {
        pcode = TestEnvironment::readFile(QDir(work).filePath(QStringLiteral("pcode.in")));
        wells = TestEnvironment::readFile(QDir(work).filePath(QStringLiteral("well.sit")));
        dataIn = TestEnvironment::readFile(QDir(work).filePath(QStringLiteral("data.in")));
        EngineLibrary::Call(programFolder, library, entry, work);
    };
    QVERIFY(AnalysisRun(db, hooks).RunAnalysis(RunKind::Intra));
    QCOMPARE(prompts.titles(), QStringList());
    QHash<QString, QString> aeCodes, drugCodes;
    QCOMPARE(ListedNames(pcode, &aeCodes), adverseEvents);
    QCOMPARE(ListedNames(wells, &drugCodes), drugs);
    QStringList dataPairs;
    for (const QByteArray& line : dataIn.split('\n'))
        if (line.size() > 18)
            dataPairs << aeCodes.value(QString::fromLatin1(line.mid(1, 8))) + QLatin1Char('|')
                    + drugCodes.value(QString::fromLatin1(line.mid(10, 8)));
    QCOMPARE(Runs(dataPairs), pairs);

    // The graph window's Go To list: a graph per pair, adverse event first.
    GraphIndex index;
    int count = 0;
    QVERIFY(
        !GraphIndexFile::LoadGraphIndex(study->file(QStringLiteral("intra.plt")), index, count));
    GotoGraphModel gotoList;
    gotoList.setIndex(index, false);
    QStringList captions;
    for (int row = 0; row < gotoList.rowCount(); ++row)
        captions << gotoList.data(gotoList.index(row, GotoGraphModel::MajorColumn)).toString()
                + QLatin1Char('|')
                + gotoList.data(gotoList.index(row, GotoGraphModel::MinorColumn))
                      .toString()
                      .trimmed();
    QCOMPARE(captions, pairs);

    // The result table: a row per pair.
    QStringList tableRows;
    {
        QSqlDatabase table
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("intra"));
        table.setDatabaseName(study->file(QStringLiteral("intra.mdb")));
        QVERIFY(table.open());
        const QStringList tables = ResultTableDatabase::TableList(table);
        QVERIFY(!tables.isEmpty());
        QSqlQuery query(table);
        QVERIFY(query.exec(
            QStringLiteral("SELECT * FROM ") + ResultTableDatabase::QuoteName(tables.first())));
        // Columns: row number, adverse event, drug, then the figures.
        while (query.next())
            tableRows << query.value(1).toString().trimmed() + QLatin1Char('|')
                    + query.value(2).toString().trimmed();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("intra"));
    QCOMPARE(tableRows, pairs);

    // The record browser, by adverse event and by drug.
    RecordListModel records;
    records.load(db, {RecordSortKey::AdverseEvent, RecordSortKey::Drug, RecordSortKey::Date});
    QStringList browsed;
    for (int row = 0; row < records.rowCount(); ++row)
        browsed << records.nameAt(row, RecordListModel::AdverseEvent) + QLatin1Char('|')
                + records.nameAt(row, RecordListModel::Drug);
    QCOMPARE(Runs(browsed), pairs);
    records.load(db, {RecordSortKey::Drug});
    browsed.clear();
    for (int row = 0; row < records.rowCount(); ++row)
        browsed << records.nameAt(row, RecordListModel::Drug);
    QCOMPARE(Runs(browsed), drugs);

    // Select Adverse Events.
    frmCons dialog(study->wrapper());
    QStringList listed;
    const auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lstCons"));
    for (int i = 0; i < list->count(); ++i)
        listed << list->item(i)->text();
    QCOMPARE(listed, adverseEvents);
}

QTEST_MAIN(tst_NameOrderEndToEnd)
#include "tst_NameOrderEndToEnd.moc"
