// EngineFolder: the built program folder in use for a test that runs the real
// engines. While the object lives, it is the program's folder and the current
// folder (the engines read their templates by bare name from there); the
// current folder before it comes back at the end. Nothing changes when the
// engine's library is not built: the test then skips.
#pragma once

#include "app/ProgramState.h"

#include <QDir>
#include <QString>

class EngineFolder {
public:
    explicit EngineFolder(const QString& library = QStringLiteral("libOstrel8.so"))
    {
        const QDir folder(QStringLiteral(VIGITRAX_PROGRAM_DIR));
        if (!folder.exists(library))
            return;
        ProgramState::Current().appFolder = folder.path();
        previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
    }
    ~EngineFolder()
    {
        if (!previous.isEmpty())
            QDir::setCurrent(previous);
    }
    EngineFolder(const EngineFolder&) = delete;
    EngineFolder& operator=(const EngineFolder&) = delete;

    bool built() const { return !previous.isEmpty(); }

private:
    QString previous; // the current folder before; "" when nothing changed
};
