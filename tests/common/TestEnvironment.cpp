// TestEnvironment: common set-up of the test executables. In the language lane
// (vigitrax_language_lane sets VIGITRAX_TEST_LOCALE) the C library's locale
// follows the environment's (LANG, LC_ALL), as on a desktop of that language,
// and the default QLocale is the one VIGITRAX_TEST_LOCALE names; a system that
// lacks the environment's locale ends the test with the reason.
#include "TestEnvironment.h"

#include "platform/FontFaces.h"

#include <QFile>
#include <QLocale>
#include <QStandardPaths>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace TestEnvironment {

namespace {

// Makes the C library's locale that of the environment (LANG, LC_ALL), as an
// application object does; false when the system lacks it.
bool followEnvironment()
{
    return std::setlocale(LC_ALL, "") != nullptr;
}

} // namespace

void init()
{
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale::c());
    // The language lane: the C library follows the environment's language,
    // as on such a desktop, and the default QLocale is the one the lane names.
    if (const char* lane = std::getenv("VIGITRAX_TEST_LOCALE"); lane && *lane) {
        if (!followEnvironment()) {
            const char* wanted = std::getenv("LC_ALL");
            std::fprintf(stderr,
                "The language lane needs the locale %s, which this system lacks: ./setup.sh "
                "makes it.\n",
                wanted && *wanted ? wanted : std::getenv("LANG"));
            std::exit(1);
        }
        QLocale::setDefault(QLocale(QString::fromLatin1(lane)));
    }
    // The faces the program names are drawn as the program draws them.
    FontFaces::Install();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace TestEnvironment
