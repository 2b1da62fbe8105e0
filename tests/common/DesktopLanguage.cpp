// DesktopLanguage: a desktop language for a while, for the C library and Qt.
#include "DesktopLanguage.h"

#include <clocale>

// Both former locales are copied before anything is set, the C one into a QByteArray, because a
// later setlocale call may overwrite the string it returned.
DesktopLanguage::DesktopLanguage(const QString& name)
    : before(QLocale()), cBefore(std::setlocale(LC_ALL, nullptr))
{
    const QByteArray full = name == QLatin1String("C")
        ? QByteArray("C")
        : (name + QStringLiteral(".UTF-8")).toLatin1();
    // An unknown name makes setlocale return null and change nothing, so the QLocale default is
    // left alone too.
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
