// TestEnvironment: what every test executable needs before its first case:
// Qt's test mode for standard locations (so nothing touches the user's real
// folders), the C locale, and a fresh temporary folder.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace TestEnvironment {

// Call from initTestCase().
void init();

// Writes text to a file (bytes exactly as given); returns false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

} // namespace TestEnvironment
