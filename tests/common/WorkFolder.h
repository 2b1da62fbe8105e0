// WorkFolder: a fresh temporary working folder per test case, with the paths and the file
// writes the tests of folder-based runs (engines, analysis) need. Call reset() in init().
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class WorkFolder {
public:
    // Replaces the folder with a new empty one; false when it cannot be made.
    bool reset();

    // The folder with a trailing "/", as the engines and the run take it.
    QString folder() const;
    // The path of a file in the folder.
    QString file(const QString& name) const;
    // Writes a file in the folder (bytes exactly as given); a failure fails the test.
    void write(const QString& name, const QByteArray& content) const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
