// TestEnvironment: common set-up of the test executables.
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

DesktopLanguage::DesktopLanguage(const QString& name)
    : before(QLocale()), cBefore(std::setlocale(LC_ALL, nullptr))
{
    const QByteArray full
        = name == QLatin1String("C") ? QByteArray("C") : (name + ".UTF-8").toLatin1();
    available = std::setlocale(LC_ALL, full.constData()) != nullptr;
    if (available)
        QLocale::setDefault(QLocale(name));
    else
        text = QStringLiteral("The locale %1 is missing on this system: ./setup.sh makes it.")
                   .arg(QString::fromLatin1(full));
}

DesktopLanguage::~DesktopLanguage()
{
    QLocale::setDefault(before);
    std::setlocale(LC_ALL, cBefore.constData());
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace TestEnvironment
