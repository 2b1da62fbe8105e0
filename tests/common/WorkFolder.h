// WorkFolder: a fresh temporary working folder, with the paths and the file writes the tests
// of files and folder-based runs need. Call reset() in init() for a folder per test case, or
// in initTestCase() for one per test class.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class WorkFolder {
public:
    // Replaces the folder with a new empty one; false when it cannot be made.
    bool reset();

    // The folder without a trailing "/".
    QString path() const;
    // The folder with a trailing "/", as the engines and the run take it.
    QString folder() const;
    // The path of a file in the folder.
    QString file(const QString& name) const;
    // Writes a file in the folder (bytes exactly as given); a failure fails the test.
    void write(const QString& name, const QByteArray& content) const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
