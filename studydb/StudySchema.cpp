// StudySchema: table, index and view statements of a study file.
#include "studydb/StudySchema.h"

#include <QHash>

namespace StudySchema {

namespace {

// One table's statements. Identifiers are always quoted: several column names
// ("Date", "Count", "Limit", "Key", "User", "Type") are SQL words.
[[nodiscard]] const QHash<QString, QStringList>& definitions()
{
    static const QHash<QString, QStringList> tables = {
        {"SampleDate",
            {R"(CREATE TABLE "SampleDate" (
  "ID" INTEGER CONSTRAINT "idxID" PRIMARY KEY AUTOINCREMENT,
  "Date" DATE NOT NULL,
  "BatchID" INTEGER NOT NULL,
  "Comment" TEXT
))",
                R"(CREATE INDEX "SampleDate_idxDate" ON "SampleDate" ("Date"))"}},
        {"Drug",
            {R"(CREATE TABLE "Drug" (
  "ID" INTEGER CONSTRAINT "idxID" PRIMARY KEY AUTOINCREMENT,
  "Name" NCHAR(32) COLLATE NOCASE NOT NULL CHECK (length("Name") <= 32),
  "Background" BOOLEAN NOT NULL DEFAULT 0,
  "Comparator" BOOLEAN NOT NULL DEFAULT 0,
  "Intra" BOOLEAN NOT NULL DEFAULT 0,
  "AliasedTo" INTEGER NOT NULL,
  "BatchID" INTEGER NOT NULL
))",
                R"(CREATE INDEX "Drug_idxName" ON "Drug" ("Name"))"}},
        {"AE",
            {R"(CREATE TABLE "AE" (
  "ID" INTEGER CONSTRAINT "idxID" PRIMARY KEY AUTOINCREMENT,
  "Name" NCHAR(64) COLLATE NOCASE NOT NULL CHECK (length("Name") <= 64),
  "Limit" DOUBLE,
  "Selected" BOOLEAN NOT NULL DEFAULT 0,
  "AliasedTo" INTEGER NOT NULL,
  "BatchID" INTEGER NOT NULL
))",
                R"(CREATE INDEX "AE_idxName" ON "AE" ("Name"))"}},
        {"Report",
            {R"(CREATE TABLE "Report" (
  "ID" INTEGER CONSTRAINT "idxID" PRIMARY KEY AUTOINCREMENT,
  "DrugID" INTEGER NOT NULL,
  "AEID" INTEGER NOT NULL,
  "SampleDateID" INTEGER NOT NULL,
  "OrgDrugID" INTEGER NOT NULL,
  "OrgAEID" INTEGER NOT NULL,
  "Count" REAL NOT NULL,
  "AtRisk" REAL NOT NULL,
  "OrgCount" NCHAR(15) NOT NULL CHECK (length("OrgCount") <= 15),
  "OrgAtRisk" NCHAR(15) NOT NULL CHECK (length("OrgAtRisk") <= 15),
  "FilePosition" INTEGER NOT NULL,
  "BatchID" INTEGER NOT NULL
))",
                R"(CREATE INDEX "Key" ON "Report" ("AEID", "DrugID", "SampleDateID"))"}},
        {"Edits",
            {R"(CREATE TABLE "Edits" (
  "ID" INTEGER CONSTRAINT "idxID" PRIMARY KEY AUTOINCREMENT,
  "Date" DATE NOT NULL,
  "BatchID" INTEGER NOT NULL,
  "User" NCHAR(32) NOT NULL CHECK (length("User") <= 32),
  "EditType" SMALLINT NOT NULL,
  "Comment" TEXT,
  "Settings" TEXT,
  "TableName" NCHAR(16) CHECK (length("TableName") <= 16),
  "PreviousValue" TEXT,
  "NewValue" TEXT
))",
                R"(CREATE INDEX "Edits_idxDate" ON "Edits" ("Date"))",
                R"(CREATE INDEX "idxBatch" ON "Edits" ("BatchID"))"}},
        {"SelectionList",
            {R"(CREATE TABLE "SelectionList" (
  "ID" INTEGER CONSTRAINT "ID" PRIMARY KEY AUTOINCREMENT,
  "OldFileName" NCHAR(12) NOT NULL CHECK (length("OldFileName") <= 12),
  "Name" NCHAR(32) NOT NULL CHECK (length("Name") <= 32),
  "Type" INTEGER NOT NULL,
  "MenuEntry" BOOLEAN NOT NULL,
  "Table1Name" NCHAR(20) NOT NULL CHECK (length("Table1Name") <= 20),
  "Table1FieldName" NCHAR(20) NOT NULL CHECK (length("Table1FieldName") <= 20),
  "Table2Name" NCHAR(20) NOT NULL CHECK (length("Table2Name") <= 20),
  "Table2FieldName" NCHAR(20) NOT NULL CHECK (length("Table2FieldName") <= 20),
  "Settings" TEXT
))",
                R"(CREATE INDEX "TargetsIndex" ON "SelectionList" ("Table1Name", "Table2Name"))",
                R"(CREATE INDEX "NameTypeIndex" ON "SelectionList" ("Name", "Type"))"}},
        {"Selection",
            {R"(CREATE TABLE "Selection" (
  "ID" INTEGER CONSTRAINT "ID" PRIMARY KEY AUTOINCREMENT,
  "SelectionListID" INTEGER NOT NULL,
  "Table1ID" INTEGER NOT NULL,
  "Table2ID" INTEGER NOT NULL,
  CONSTRAINT "SelectionListKey" FOREIGN KEY ("SelectionListID") REFERENCES "SelectionList" ("ID")
))",
                R"(CREATE INDEX "SelectionListIndex" ON "Selection" ("SelectionListID"))"}},
        {"INISettings",
            {R"(CREATE TABLE "INISettings" (
  "ID" INTEGER CONSTRAINT "idxID" PRIMARY KEY AUTOINCREMENT,
  "FileName" NCHAR(12) COLLATE NOCASE NOT NULL CHECK (length("FileName") <= 12),
  "Section" NCHAR(32) COLLATE NOCASE NOT NULL CHECK (length("Section") <= 32),
  "Tag" NCHAR(32) COLLATE NOCASE NOT NULL CHECK (length("Tag") <= 32),
  "Value" NVARCHAR NOT NULL
))",
                R"(CREATE UNIQUE INDEX "idxFileSectionTag" ON "INISettings" ("FileName", "Section", "Tag"))"}},
        {"TimeWindow",
            {R"(CREATE TABLE "TimeWindow" (
  "ID" INTEGER CONSTRAINT "idxID" PRIMARY KEY AUTOINCREMENT,
  "DrugID" INTEGER NOT NULL,
  "AEID" INTEGER NOT NULL,
  "StartDisplay" DATE NOT NULL DEFAULT '2011-01-01',
  "StartWindow" DATE NOT NULL DEFAULT '2011-01-01',
  "EndWindow" DATE NOT NULL DEFAULT '2011-12-31',
  "Inter" BOOLEAN NOT NULL
))",
                R"(CREATE INDEX "idxDrugInter" ON "TimeWindow" ("DrugID", "Inter"))"}},
    };
    return tables;
}

} // namespace

const QStringList& TableNames()
{
    static const QStringList names = {"SampleDate", "Drug", "AE", "Report", "Edits",
        "SelectionList", "Selection", "INISettings", "TimeWindow"};
    return names;
}

QStringList TableStatements(const QString& table)
{
    return definitions().value(table);
}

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
    if ((index == QLatin1String("idxName")
            && (table == QLatin1String("Drug") || table == QLatin1String("AE")))
        || (index == QLatin1String("idxDate")
            && (table == QLatin1String("SampleDate") || table == QLatin1String("Edits"))))
        return table + QLatin1Char('_') + index;
    return index;
}

} // namespace StudySchema
