// WorkFolder: a temporary working folder per test case.
#include "WorkFolder.h"

#include "TestEnvironment.h"

#include <QTest>

bool WorkFolder::reset()
{
    // The new folder is made before the old QTemporaryDir is destroyed; destroying it removes the
    // old folder and everything in it.
    m_dir = std::make_unique<QTemporaryDir>();
    return m_dir->isValid();
}

QString WorkFolder::path() const
{
    // Like every accessor here, this needs reset() to have run first, since m_dir starts empty.
    return m_dir->path();
}

QString WorkFolder::folder() const
{
    return m_dir->path() + QLatin1Char('/');
}

QString WorkFolder::file(const QString& name) const
{
    return m_dir->filePath(name);
}

void WorkFolder::write(const QString& name, const QByteArray& content) const
{
    // On failure QVERIFY2 returns from this function and fails the test with the path, and the
    // caller carries on.
    QVERIFY2(TestEnvironment::writeFile(file(name), content), qPrintable(file(name)));
}
