// OpenStudyServer: local server of an open study.
#include "OpenStudyServer.h"

#include "StudyLock.h"

#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

namespace {

const QByteArray RaiseRequest = QByteArrayLiteral("raise\n");
const QByteArray RaiseAnswer = QByteArrayLiteral("ok\n");

} // namespace

OpenStudyServer::OpenStudyServer(QObject* parent)
    : QObject(parent)
{
}

OpenStudyServer::~OpenStudyServer()
{
    close();
}

bool OpenStudyServer::listen(const QString& studyPath)
{
    close();
    const QString name = StudyLock::serverName(studyPath);
    if (name.isEmpty())
        return false;
    server = new QLocalServer(this);
    // Only this user's processes may ask.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server, &QLocalServer::newConnection, this, &OpenStudyServer::answer);
    if (server->listen(name))
        return true;
    if (server->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(name);
        if (server->listen(name))
            return true;
    }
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

bool OpenStudyServer::isListening() const { return server && server->isListening(); }

QString OpenStudyServer::serverName() const { return server ? server->serverName() : QString(); }

void OpenStudyServer::answer()
{
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            const QByteArray request = socket->readLine();
            if (request == RaiseRequest) {
                emit raiseRequested();
                socket->write(RaiseAnswer);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}

bool OpenStudyServer::askToRaise(const QString& studyPath, int timeoutMs)
{
    const QString name = StudyLock::serverName(studyPath);
    if (name.isEmpty())
        return false;
    QLocalSocket socket;
    QEventLoop loop;
    bool answered = false;
    QByteArray received;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::connected, &loop, [&socket] { socket.write(RaiseRequest); });
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        received += socket.readAll();
        if (received.contains('\n')) {
            answered = received.startsWith(RaiseAnswer);
            loop.quit();
        }
    });
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, [&loop](QLocalSocket::LocalSocketError) {
        loop.quit();
    });
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    socket.connectToServer(name);
    if (socket.state() != QLocalSocket::UnconnectedState)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    socket.abort();
    return answered;
}
