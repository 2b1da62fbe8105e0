// StudyFixture: a small study made for a test, with adverse events, drugs,
// report dates, reports and time windows inserted directly.
#pragma once

#include "clsDB32API.h"

#include <QDate>
#include <QString>

#include <memory>

class StudyFixture {
public:
    // Creates and opens a new study file at path.
    explicit StudyFixture(const QString& path);

    clsDB32API* db() { return study.get(); }
    // The same object, for a database wrapper to hold.
    std::shared_ptr<clsDB32API> shared() const { return study; }

    // Each adds one row and answers its ID; id 0 lets the study choose it.
    qint32 addAE(const QString& name, bool selected, qint32 id = 0);
    qint32 addDrug(
        const QString& name, bool background, bool comparator, bool intra, qint32 id = 0);
    qint32 addDate(const QDate& date);
    // A report of count AEs among atRisk on date (its report date added when new).
    void addReport(qint32 ae, qint32 drug, const QDate& date, double count, double atRisk);
    void addWindow(qint32 drug, bool inter, const QDate& startDisplay, const QDate& startWindow,
        const QDate& endWindow);

private:
    qint32 insert(const QString& sql, const QVariantList& values);

    std::shared_ptr<clsDB32API> study;
};
