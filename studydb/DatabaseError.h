// DatabaseError: the one exception type through which the study database passes
// a failure of the data layer (an open, a statement, a constraint) to its caller.
// Window handlers catch it and show "Database Error" with its text; it never
// crosses an event handler.
#pragma once

#include <QString>

#include <stdexcept>

class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& description, int number = 0)
        : std::runtime_error(description.toStdString()), number_(number), description_(description)
    {
    }

    [[nodiscard]] int number() const { return number_; } // the driver's error code, 0 when none
    [[nodiscard]] const QString& description() const
    {
        return description_;
    } // readable reason, for the message box

private:
    int number_;
    QString description_;
};
