// AnalysisError: a failure of an analysis step (an input file that cannot be
// written, a study value no engine file can hold, an engine library that cannot
// be loaded). The analysis run catches it, tells the user and ends the run.
#pragma once

#include <QString>

#include <stdexcept>

class AnalysisError : public std::runtime_error {
public:
    explicit AnalysisError(const QString& description)
        : std::runtime_error(description.toStdString()), description_(description)
    {
    }

    [[nodiscard]] const QString& description() const
    {
        return description_;
    } // readable reason for the message box

private:
    QString description_;
};
