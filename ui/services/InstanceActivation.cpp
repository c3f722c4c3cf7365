#include "ui/services/InstanceActivation.h"

#include <QLocalSocket>

#include "ui/mfc/ErrorBoundary.h"

namespace TethrixUi {

namespace {

constexpr char kRequest[] = "ACTIVATE\n";
constexpr int kConnectMs = 1000;

}  // namespace

std::string InstanceActivation::SocketPath(const std::string& folder, uint32_t pid) {
    return folder + "/activate-" + std::to_string(pid);
}

bool InstanceActivation::Listen(const std::string& folder, uint32_t pid, std::function<void()> onActivate) {
    StopListening();
    onActivate_ = std::move(onActivate);
    const QString path = QString::fromStdString(SocketPath(folder, pid));
    QLocalServer::removeServer(path);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path)) {
        server_.reset();
        return false;
    }
    QLocalServer* server = server_.get();
    QObject::connect(server, &QLocalServer::newConnection, [this, server] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::readyRead, [this, socket] { ReadRequest(socket); });
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (socket->bytesAvailable() > 0) ReadRequest(socket);
        }
    });
    return true;
}

void InstanceActivation::ReadRequest(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(64);
        if (line == kRequest && onActivate_) Guarded("InstanceActivation", [&] { onActivate_(); });
    }
}

void InstanceActivation::StopListening() {
    if (!server_) return;
    const QString path = server_->fullServerName();
    server_->close();
    server_.reset();
    QLocalServer::removeServer(path);
}

bool InstanceActivation::RequestActivation(const std::string& folder, uint32_t pid) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(SocketPath(folder, pid)));
    if (!socket.waitForConnected(kConnectMs)) return false;
    socket.write(kRequest);
    const bool sent = socket.waitForBytesWritten(kConnectMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    return sent;
}

}  // namespace TethrixUi
