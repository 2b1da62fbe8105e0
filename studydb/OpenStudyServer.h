// OpenStudyServer: the local server a process keeps for as long as it has a
// study open, named from the study's file (StudyLock::serverName), so
// that another process asked to open the same study can have this one bring its
// window to the front instead. The socket lies in the user's runtime folder
// (else the temporary folder, else /tmp: the first where its path fits the
// system's limit), open to this user only.
//
// Protocol: the asking side connects and sends "raise\n"; the server emits
// raiseRequested and answers "ok\n". The asking side waits on a local event
// loop, not a blocking call, so a server in the same thread also answers.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

class OpenStudyServer : public QObject {
    Q_OBJECT
public:
    explicit OpenStudyServer(QObject* parent = nullptr);
    ~OpenStudyServer() override;

    // Serves the study; a server of this name left behind by a process that
    // ended without closing it is replaced (the caller holds the study's lock,
    // so no live process serves it). False when the server cannot start.
    [[nodiscard]] bool listen(const QString& studyPath);
    void close();
    [[nodiscard]] bool isListening() const;
    // The socket's full path while serving, else "".
    [[nodiscard]] QString serverName() const;

    // Asks the process serving the study to bring its window forward; true
    // when it answered within the time-out.
    [[nodiscard]] static bool askToRaise(const QString& studyPath, int timeoutMs = 3000);

signals:
    // Another process (or this one) asked for the window to come forward.
    void raiseRequested();

private:
    void answer();

    QLocalServer* server = nullptr; // present while serving
};
