#include "gui/window/SingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSysInfo>

namespace wz3 {

namespace {
constexpr const char* kLockFile = "wz3-window.lock";
constexpr QByteArrayView kShowRequest = "show\n";
constexpr int kForwardWaitMs = 2000;
}  // namespace

SingleInstance::SingleInstance(const std::filesystem::path& dataDir, QObject* parent)
    : QObject(parent),
      serverName_(ServerName(dataDir)),
      lock_(std::make_unique<QLockFile>(QString::fromStdString((dataDir / kLockFile).string()))) {
    // The lock is held for the life of the program: it never goes stale by
    // its age, only when the copy that holds it has gone (a crash), so that
    // the restart after a crash takes it over.
    lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::ServerName(const std::filesystem::path& dataDir) {
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::weakly_canonical(dataDir, ignored);
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(absolute.string()),
                                                       QCryptographicHash::Sha256);
    return QStringLiteral("wz3-window-") + QString::fromLatin1(digest.toHex().left(16));
}

SingleInstance::Outcome SingleInstance::Claim() {
    if (lock_->tryLock(0) || TakeOverOwnLock()) return Outcome::First;
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(kForwardWaitMs)) return Outcome::Failed;
    socket.write(kShowRequest.data(), kShowRequest.size());
    socket.waitForBytesWritten(kForwardWaitMs);
    socket.disconnectFromServer();
    return Outcome::Forwarded;
}

bool SingleInstance::TakeOverOwnLock() {
    // The restart after a crash runs in the crashed copy's process, with its
    // process id: the lock it left names this very process, so no other copy
    // can hold it.
    qint64 pid = 0;
    QString host, application;
    if (!lock_->getLockInfo(&pid, &host, &application)) return false;
    if (pid != QCoreApplication::applicationPid()) return false;
    if (!host.isEmpty() && host != QSysInfo::machineHostName()) return false;
    return lock_->removeStaleLockFile() && lock_->tryLock(0);
}

bool SingleInstance::Listen(std::function<void()> show) {
    server_ = new QLocalServer(this);
    // Only this user may ask the window to show itself.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a crashed copy is ours to replace: we hold the lock.
    QLocalServer::removeServer(serverName_);
    if (!server_->listen(serverName_)) return false;
    connect(server_, &QLocalServer::newConnection, this, [this, show = std::move(show)] {
        while (QLocalSocket* client = server_->nextPendingConnection()) {
            auto read = [client, show] {
                if (client->bytesAvailable() <= 0) return;
                if (client->readAll().startsWith("show")) show();
                client->disconnectFromServer();
            };
            connect(client, &QLocalSocket::readyRead, client, read);
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            // The request may have arrived with the connection.
            read();
        }
    });
    return true;
}

}  // namespace wz3
