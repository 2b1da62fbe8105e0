// OpenStudyServer: local server of an open study.
#include "studydb/OpenStudyServer.h"

#include "studydb/StudyLock.h"

#include <QDir>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

namespace {

// Request and answer are each one line ended by '\n': the server acts on a single line, and the
// asker waits until what it has read holds a newline.
const QByteArray RaiseRequest = QByteArrayLiteral("raise\n");
const QByteArray RaiseAnswer = QByteArrayLiteral("ok\n");

// Room for a socket's path (sun_path holds 108 bytes with its terminating NUL;
// kept a little shorter).
constexpr qsizetype MaximumSocketPath = 100;

// The socket's full path: in the user's runtime folder, else the temporary
// folder, else /tmp, the first where the path fits. Every process of the user
// finds the same one, since each takes the same environment's folders.
[[nodiscard]] QString socketPathFor(const QString& studyPath)
{
    // An empty name means the study gives no socket name, and both listen and askToRaise then
    // return false at once.
    const QString name = StudyLock::serverName(studyPath);
    if (name.isEmpty())
        return QString();
    for (const QString& folder :
        {qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(), QStringLiteral("/tmp")}) {
        if (folder.isEmpty() || !QDir(folder).exists())
            continue;
        const QString full = QDir(folder).absoluteFilePath(name);
        if (QFile::encodeName(full).size() <= MaximumSocketPath)
            return full;
    }
    // When no folder gives a path that fits, the bare name is returned for QLocalServer and
    // QLocalSocket to place themselves.
    return name;
}

} // namespace

OpenStudyServer::OpenStudyServer(QObject* parent) : QObject(parent)
{
}

OpenStudyServer::~OpenStudyServer()
{
    close();
}

bool OpenStudyServer::listen(const QString& studyPath)
{
    // Any earlier server is closed first, so listen may be called again for another study.
    close();
    const QString name = socketPathFor(studyPath);
    if (name.isEmpty())
        return false;
    server = new QLocalServer(this);
    // Only this user's processes may ask.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server, &QLocalServer::newConnection, this, &OpenStudyServer::answer);
    if (server->listen(name))
        return true;
    // A name in use is taken for a socket left by a process that ended unclosed; the caller's
    // study lock means no live process serves it, so it is removed and listening is tried once
    // more.
    if (server->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(name);
        if (server->listen(name))
            return true;
    }
    // On failure no server is kept, so isListening stays false and serverName empty.
    delete server;
    server = nullptr;
    return false;
}

void OpenStudyServer::close()
{
    if (!server)
        return;
    server->close();
    delete server;
    server = nullptr;
}

bool OpenStudyServer::isListening() const
{
    return server && server->isListening();
}

QString OpenStudyServer::serverName() const
{
    return server ? server->fullServerName() : QString();
}

void OpenStudyServer::answer()
{
    // Every pending connection is taken; each socket deletes itself once disconnected.
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Until a whole line has come, the bytes stay buffered for the next readyRead.
            if (!socket->canReadLine())
                return;
            const QByteArray request = socket->readLine();
            if (request == RaiseRequest) {
                emit raiseRequested();
                socket->write(RaiseAnswer);
                socket->flush();
            }
            // One line per connection: any other line is dropped unanswered, so its asker returns
            // false.
            socket->disconnectFromServer();
        });
    }
}

bool OpenStudyServer::askToRaise(const QString& studyPath, int timeoutMs)
{
    const QString name = socketPathFor(studyPath);
    if (name.isEmpty())
        return false;
    // The loop ends at whichever comes first: the time-out, a line read, an error or a disconnect.
    QLocalSocket socket;
    QEventLoop loop;
    bool answered = false;
    QByteArray received;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(
        &socket, &QLocalSocket::connected, &loop, [&socket] { socket.write(RaiseRequest); });
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        received += socket.readAll();
        if (received.contains('\n')) {
            answered = received.startsWith(RaiseAnswer);
            loop.quit();
        }
    });
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop,
        [&loop](QLocalSocket::LocalSocketError) { loop.quit(); });
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    socket.connectToServer(name);
    // A connection that fails at once leaves the socket unconnected, and the loop is skipped.
    if (socket.state() != QLocalSocket::UnconnectedState)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Dropped at once, before the socket, loop and timer go out of scope.
    socket.abort();
    return answered;
}
