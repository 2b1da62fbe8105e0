// TestEnvironment: what every test executable needs before its first case:
// Qt's test mode for standard locations (so nothing touches the user's real
// folders), the C locale, and a fresh temporary folder. In the language lane
// (vigitrax_language_lane sets VIGITRAX_TEST_LOCALE) the C library's locale
// follows the environment's (LANG, LC_ALL), as on a desktop of that language,
// and the default QLocale is the one VIGITRAX_TEST_LOCALE names; a system that
// lacks the environment's locale ends the test with the reason.
#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>

namespace TestEnvironment {

// Call from initTestCase().
void init();

// Writes text to a file (bytes exactly as given); returns false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// A desktop language for as long as the object lives ("de_DE", "fr_FR",
// "C"): the C library's locale (the name with ".UTF-8") and the default
// QLocale, as a desktop of that language has them; both are back as before
// at the end. ok() is false, and nothing changed, when the system lacks the
// locale; problem() then says so.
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

} // namespace TestEnvironment
