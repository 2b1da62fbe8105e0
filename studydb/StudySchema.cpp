// StudySchema: table, index and view statements of a study file.
#include "studydb/StudySchema.h"

#include <QHash>

namespace StudySchema {

namespace {

// A text column of at most `size` characters, as the earlier product's
// field sizes were, the size held by a CHECK: "Name" NCHAR(32) NOT NULL CHECK
// (length("Name") <= 32). `options` stand between the type and the check
// ("COLLATE NOCASE NOT NULL"; "" for a column that may be NULL).
[[nodiscard]] QString sized(const char* name, int size, const char* options = "NOT NULL")
{
    // The column begins with its quoted name and size; for example, sized("OrgCount", 15) starts
    // as "OrgCount" NCHAR(15) and then gains NOT NULL and the check.
    QString column = QStringLiteral("\"%1\" NCHAR(%2) ").arg(QLatin1String(name)).arg(size);
    // An empty options text skips both the options and their trailing space, so the column has no
    // NOT NULL and may hold NULL. For example, TableName becomes "TableName" NCHAR(16) CHECK
    // (length("TableName") <= 16).
    if (*options)
        column += QLatin1String(options) + QLatin1Char(' ');
    // Keep the check worded as length("<name>") <= <size>. StudySql::ErrorOf matches SQLite's
    // "CHECK constraint failed" text in this exact form and turns it into "The text for Name is
    // longer than 32 characters."
    return column
        + QStringLiteral("CHECK (length(\"%1\") <= %2)").arg(QLatin1String(name)).arg(size);
}

// The statement that makes a table of these columns, one a line.
[[nodiscard]] QString createTable(const char* name, const QStringList& columns)
{
    // The columns are joined by a comma, a newline and two spaces. Two columns a and b give CREATE
    // TABLE "T" (\n  a,\n  b\n), and a single column gives no comma.
    return QStringLiteral("CREATE TABLE \"%1\" (\n  ").arg(QLatin1String(name))
        + columns.join(QStringLiteral(",\n  ")) + QStringLiteral("\n)");
}

// One table's statements. Identifiers are always quoted: several column names
// ("Date", "Count", "Limit", "Key", "User", "Type") are SQL words.
[[nodiscard]] const QHash<QString, QStringList>& definitions()
{
    // The map is built once, on the first call, and then shared. Each list starts with the CREATE
    // TABLE and then its indexes, so the statements must run in list order. The index names for
    // Drug, AE, SampleDate and Edits are already in the "<table>_<name>" form that IndexName
    // gives. The TimeWindow defaults repeat StudySchema's DefaultStartDisplay, DefaultStartWindow
    // and DefaultEndWindow, so change them together.
    static const QHash<QString, QStringList> tables = {
        {"SampleDate",
            {createTable("SampleDate",
                 {"\"ID\" INTEGER CONSTRAINT \"idxID\" PRIMARY KEY AUTOINCREMENT",
                     "\"Date\" DATE NOT NULL", "\"BatchID\" INTEGER NOT NULL", "\"Comment\" TEXT"}),
                R"(CREATE INDEX "SampleDate_idxDate" ON "SampleDate" ("Date"))"}},
        {"Drug",
            {createTable("Drug",
                 {"\"ID\" INTEGER CONSTRAINT \"idxID\" PRIMARY KEY AUTOINCREMENT",
                     sized("Name", 32, "COLLATE NOCASE NOT NULL"),
                     "\"Background\" BOOLEAN NOT NULL DEFAULT 0",
                     "\"Comparator\" BOOLEAN NOT NULL DEFAULT 0",
                     "\"Intra\" BOOLEAN NOT NULL DEFAULT 0", "\"AliasedTo\" INTEGER NOT NULL",
                     "\"BatchID\" INTEGER NOT NULL"}),
                R"(CREATE INDEX "Drug_idxName" ON "Drug" ("Name"))"}},
        {"AE",
            {createTable("AE",
                 {"\"ID\" INTEGER CONSTRAINT \"idxID\" PRIMARY KEY AUTOINCREMENT",
                     sized("Name", 64, "COLLATE NOCASE NOT NULL"), "\"Limit\" DOUBLE",
                     "\"Selected\" BOOLEAN NOT NULL DEFAULT 0", "\"AliasedTo\" INTEGER NOT NULL",
                     "\"BatchID\" INTEGER NOT NULL"}),
                R"(CREATE INDEX "AE_idxName" ON "AE" ("Name"))"}},
        {"Report",
            {createTable("Report",
                 {"\"ID\" INTEGER CONSTRAINT \"idxID\" PRIMARY KEY AUTOINCREMENT",
                     "\"DrugID\" INTEGER NOT NULL", "\"AEID\" INTEGER NOT NULL",
                     "\"SampleDateID\" INTEGER NOT NULL", "\"OrgDrugID\" INTEGER NOT NULL",
                     "\"OrgAEID\" INTEGER NOT NULL", "\"Count\" REAL NOT NULL",
                     "\"AtRisk\" REAL NOT NULL", sized("OrgCount", 15), sized("OrgAtRisk", 15),
                     "\"FilePosition\" INTEGER NOT NULL", "\"BatchID\" INTEGER NOT NULL"}),
                R"(CREATE INDEX "Key" ON "Report" ("AEID", "DrugID", "SampleDateID"))"}},
        {"Edits",
            {createTable("Edits",
                 {"\"ID\" INTEGER CONSTRAINT \"idxID\" PRIMARY KEY AUTOINCREMENT",
                     "\"Date\" DATE NOT NULL", "\"BatchID\" INTEGER NOT NULL", sized("User", 32),
                     "\"EditType\" SMALLINT NOT NULL", "\"Comment\" TEXT", "\"Settings\" TEXT",
                     sized("TableName", 16, ""), "\"PreviousValue\" TEXT", "\"NewValue\" TEXT"}),
                R"(CREATE INDEX "Edits_idxDate" ON "Edits" ("Date"))",
                R"(CREATE INDEX "idxBatch" ON "Edits" ("BatchID"))"}},
        {"SelectionList",
            {createTable("SelectionList",
                 {"\"ID\" INTEGER CONSTRAINT \"ID\" PRIMARY KEY AUTOINCREMENT",
                     sized("OldFileName", 12), sized("Name", 32), "\"Type\" INTEGER NOT NULL",
                     "\"MenuEntry\" BOOLEAN NOT NULL", sized("Table1Name", 20),
                     sized("Table1FieldName", 20), sized("Table2Name", 20),
                     sized("Table2FieldName", 20), "\"Settings\" TEXT"}),
                R"(CREATE INDEX "TargetsIndex" ON "SelectionList" ("Table1Name", "Table2Name"))",
                R"(CREATE INDEX "NameTypeIndex" ON "SelectionList" ("Name", "Type"))"}},
        {"Selection",
            {createTable("Selection",
                 {"\"ID\" INTEGER CONSTRAINT \"ID\" PRIMARY KEY AUTOINCREMENT",
                     "\"SelectionListID\" INTEGER NOT NULL", "\"Table1ID\" INTEGER NOT NULL",
                     "\"Table2ID\" INTEGER NOT NULL",
                     "CONSTRAINT \"SelectionListKey\" FOREIGN KEY (\"SelectionListID\") REFERENCES "
                     "\"SelectionList\" (\"ID\")"}),
                R"(CREATE INDEX "SelectionListIndex" ON "Selection" ("SelectionListID"))"}},
        {"INISettings",
            {createTable("INISettings",
                 {"\"ID\" INTEGER CONSTRAINT \"idxID\" PRIMARY KEY AUTOINCREMENT",
                     sized("FileName", 12, "COLLATE NOCASE NOT NULL"),
                     sized("Section", 32, "COLLATE NOCASE NOT NULL"),
                     sized("Tag", 32, "COLLATE NOCASE NOT NULL"), "\"Value\" NVARCHAR NOT NULL"}),
                R"(CREATE UNIQUE INDEX "idxFileSectionTag" ON "INISettings" ("FileName", "Section", "Tag"))"}},
        {"TimeWindow",
            {createTable("TimeWindow",
                 {"\"ID\" INTEGER CONSTRAINT \"idxID\" PRIMARY KEY AUTOINCREMENT",
                     "\"DrugID\" INTEGER NOT NULL", "\"AEID\" INTEGER NOT NULL",
                     "\"StartDisplay\" DATE NOT NULL DEFAULT '2011-01-01'",
                     "\"StartWindow\" DATE NOT NULL DEFAULT '2011-01-01'",
                     "\"EndWindow\" DATE NOT NULL DEFAULT '2011-12-31'",
                     "\"Inter\" BOOLEAN NOT NULL"}),
                R"(CREATE INDEX "idxDrugInter" ON "TimeWindow" ("DrugID", "Inter"))"}},
    };
    // The reference points at the static map and stays valid for the life of the program.
    return tables;
}

} // namespace

const QStringList& TableNames()
{
    // These names must match the keys of definitions(). StudySql::IsStudy requires every one of
    // them, so a table added there but not here is never created or checked. SelectionList comes
    // before Selection, whose foreign key refers to it.
    static const QStringList names = {"SampleDate", "Drug", "AE", "Report", "Edits",
        "SelectionList", "Selection", "INISettings", "TimeWindow"};
    return names;
}

QStringList TableStatements(const QString& table)
{
    // QHash::value returns an empty list for a missing key. The lookup is exact in letter case, so
    // "drug" gives no statements, even though IsStudy matches table names without regard to case.
    return definitions().value(table);
}

// The inner joins give one row per Report whose AEID, SampleDateID and DrugID each find a row. A
// report missing any one of them is left out of the view.
QString LabViewStatement()
{
    // The view's query is the study's stored query word for word.
    return QStringLiteral(
        "CREATE VIEW \"Lab\" AS "
        "SELECT AE.Name AS AEName, Drug.Name AS DrugName, SampleDate.Date, Report.Count, "
        "Report.AtRisk"
        " FROM Drug INNER JOIN (SampleDate INNER JOIN (AE INNER JOIN Report ON AE.ID = Report.AEID)"
        " ON SampleDate.ID = Report.SampleDateID) ON Drug.ID = Report.DrugID"
        " ORDER BY AEName, DrugName, Date");
}

QString IndexName(const QString& table, const QString& index)
{
    // Only these four pairs get a prefix, and the comparison is exact in case. For example,
    // ("Drug", "idxName") gives "Drug_idxName" and ("Edits", "idxDate") gives "Edits_idxDate".
    if ((index == QLatin1String("idxName")
            && (table == QLatin1String("Drug") || table == QLatin1String("AE")))
        || (index == QLatin1String("idxDate")
            && (table == QLatin1String("SampleDate") || table == QLatin1String("Edits"))))
        return table + QLatin1Char('_') + index;
    // Every other pair keeps its name, for example ("Report", "idxName") gives "idxName" and
    // ("Edits", "idxBatch") gives "idxBatch". A new shared name therefore needs a new case here
    // and in definitions().
    return index;
}

} // namespace StudySchema
