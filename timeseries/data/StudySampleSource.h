// StudySampleSource: the sample rows of a plotted line from the open study,
// through the study's time-series query. The study object is asked for at
// each request, so a study opened or closed meanwhile is followed.
#pragma once

#include "timeseries/data/SampleSource.h"

#include <functional>

class clsDB32API;

class StudySampleSource : public SampleSource {
public:
    // study gives the open study's database object, or null when none is open.
    explicit StudySampleSource(std::function<clsDB32API*()> study);

    // No study: not Ok with "There is no database currently open."; a failing
    // query: not Ok with the database's description.
    [[nodiscard]] SampleReply Samples(const SampleRequest& request) override;
    // The open study's last modification time; an empty date without a study.
    [[nodiscard]] QDateTime ModificationTime() const override;

private:
    std::function<clsDB32API*()> m_study;
};
