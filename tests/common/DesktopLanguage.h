// DesktopLanguage: a desktop language for as long as the object lives
// ("de_DE", "fr_FR", "C"): the C library's locale (the name with ".UTF-8")
// and the default QLocale, as a desktop of that language has them; both are
// back as before at the end. ok() is false, and nothing changed, when the
// system lacks the locale; problem() then says so (./setup.sh makes the
// German and French ones).
#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

class DesktopLanguage {
public:
    explicit DesktopLanguage(const QString& name);
    ~DesktopLanguage();
    DesktopLanguage(const DesktopLanguage&) = delete;
    DesktopLanguage& operator=(const DesktopLanguage&) = delete;

    bool ok() const { return available; }
    QString problem() const { return text; }

private:
    QLocale before;
    QByteArray cBefore; // the C library's locale before
    bool available = false;
    QString text;
};
