// tst_DrugRole: a drug role's way from the study's flag to its engine file.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "analysis/TravenorDB.h"
#include "app/ProgramState.h"
#include "studydb/DrugRole.h"

#include <QTest>

class tst_DrugRole : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }

    void flagGoesToItsEngineFile_data();
    void flagGoesToItsEngineFile();
};

// The drugs the dialog hands the study under a role are the ones the run writes to
// that role's engine file: the role's column, list and file agree.
void tst_DrugRole::flagGoesToItsEngineFile_data()
{
    QTest::addColumn<DrugRole>("role");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("file");

    QTest::newRow("background") << DrugRole(DrugRole::Background) << "Background"
                                << "up.sit";
    QTest::newRow("comparator") << DrugRole(DrugRole::Comparator) << "Comparator"
                                << "down.sit";
    QTest::newRow("intra") << DrugRole(DrugRole::Intra) << "Intra"
                           << "well.sit";
}

void tst_DrugRole::flagGoesToItsEngineFile()
{
    QFETCH(DrugRole, role);
    QFETCH(QString, field);
    QFETCH(QString, file);

    StudyFixture study;
    ProgramState::Current().userDataFolder = study.folder();
    // Both drugs have every role until the dialog's OK takes this one from Beta: a
    // field or a list of another role would list Beta too.
    const qint32 alpha = study.addDrug(QStringLiteral("Alpha"), true, true, true);
    const qint32 beta = study.addDrug(QStringLiteral("Beta"), true, true, true);
    study.db()->SaveDrugSelections({{alpha, true}, {beta, false}}, role);
    // The study's file keeps the column's name.
    QCOMPARE(role.field(), field);
    QCOMPARE(role.engineFile(), file);

    QCOMPARE(TravenorDB::WriteSelectionFile(study.db(), role), QString());
    QCOMPARE(TestEnvironment::readFile(study.file(file)),
        QByteArray("1\r\n") + QByteArray::number(alpha).rightJustified(8, '0') + " Alpha"
            + QByteArray(27, ' ') + "\r\n");
}

QTEST_MAIN(tst_DrugRole)
#include "tst_DrugRole.moc"
