#include "ui/services/ImagoraAutomation.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

#include <atomic>
#include <cstdlib>

namespace TethrixUi {

namespace {

const char* const kBrowserErrors = "com.talvo.Imagora.Error.";
const char* const kBus = "org.freedesktop.DBus";
const char* const kBusPath = "/org/freedesktop/DBus";
const char* const kProperties = "org.freedesktop.DBus.Properties";

QString NextConnectionName() {
    static std::atomic<int> counter{0};
    return QString("tethrix-imagora-%1").arg(++counter);
}

ImagoraError ErrorOf(const QDBusMessage& reply) {
    return ImagoraError{reply.errorName().toStdString(), reply.errorMessage().toStdString()};
}

}  // namespace

bool ImagoraError::FromBrowser() const { return name.rfind(kBrowserErrors, 0) == 0; }

std::string ImagoraError::Text() const { return name + " - " + (message.empty() ? "unknown error" : message); }

int32_t& ImagoraAutomation::CallTimeoutMs() {
    static int32_t timeout = 25000;
    return timeout;
}

ImagoraAutomation::ImagoraAutomation() : connectionName_(NextConnectionName()) {}

ImagoraAutomation::~ImagoraAutomation() { Release(); }

bool ImagoraAutomation::EnsureBus() {
    if (bus_) return bus_->isConnected();
    // The address is read at each connection, so a bus started later is found.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0')
        bus_ = QDBusConnection::connectToBus(QString::fromUtf8(address), connectionName_);
    else
        bus_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_);
    return bus_->isConnected();
}

void ImagoraAutomation::Release() {
    if (!bus_) return;
    bus_.reset();
    QDBusConnection::disconnectFromBus(connectionName_);
}

std::optional<ImagoraError> ImagoraAutomation::Call(QDBusMessage message, QDBusMessage* reply) {
    if (!EnsureBus()) return ImagoraError{"org.freedesktop.DBus.Error.NoServer", "no session bus"};
    const QDBusMessage answer = bus_->call(message, QDBus::Block, CallTimeoutMs());
    if (answer.type() == QDBusMessage::ErrorMessage) return ErrorOf(answer);
    if (reply != nullptr) *reply = answer;
    return std::nullopt;
}

bool ImagoraAutomation::IsRegistered() {
    QDBusMessage reply;
    if (Call(QDBusMessage::createMethodCall(kBus, kBusPath, kBus, "NameHasOwner") << QString(kService), &reply))
        return false;
    if (!reply.arguments().isEmpty() && reply.arguments().front().toBool()) return true;
    if (Call(QDBusMessage::createMethodCall(kBus, kBusPath, kBus, "ListActivatableNames"), &reply)) return false;
    return !reply.arguments().isEmpty() && reply.arguments().front().toStringList().contains(kService);
}

std::optional<ImagoraError> ImagoraAutomation::Connect() {
    QDBusMessage reply;
    if (auto error =
            Call(QDBusMessage::createMethodCall(kBus, kBusPath, kBus, "NameHasOwner") << QString(kService), &reply))
        return error;
    if (!reply.arguments().isEmpty() && reply.arguments().front().toBool()) return std::nullopt;
    return Call(QDBusMessage::createMethodCall(kBus, kBusPath, kBus, "StartServiceByName") << QString(kService) << 0u,
                nullptr);
}

std::optional<ImagoraError> ImagoraAutomation::GetVisible(bool& visible) {
    QDBusMessage reply;
    QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath, kProperties, "Get");
    get << QString(kInterface) << QString("Visible");
    if (auto error = Call(get, &reply)) return error;
    visible = !reply.arguments().isEmpty() && reply.arguments().front().value<QDBusVariant>().variant().toBool();
    return std::nullopt;
}

std::optional<ImagoraError> ImagoraAutomation::SetVisible(bool visible) {
    QDBusMessage set = QDBusMessage::createMethodCall(kService, kPath, kProperties, "Set");
    set << QString(kInterface) << QString("Visible") << QVariant::fromValue(QDBusVariant(visible));
    return Call(set, nullptr);
}

std::optional<ImagoraError> ImagoraAutomation::OpenFile(const std::string& path) {
    QDBusMessage open = QDBusMessage::createMethodCall(kService, kPath, kInterface, "OpenFile");
    open << QString::fromStdString(path);
    return Call(open, nullptr);
}

}  // namespace TethrixUi
