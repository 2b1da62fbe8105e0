// TestEnvironment: common set-up of the test executables.
#include "TestEnvironment.h"

#include "platform/FontFaces.h"

#include <QFile>
#include <QLocale>
#include <QStandardPaths>

namespace TestEnvironment {

void init()
{
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale::c());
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
