#include "sim/fake_imagora/FakeImagoraObject.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace fakeimagora {

namespace {

const QString kInterface = "com.talvo.Imagora1";
const QString kProperties = "org.freedesktop.DBus.Properties";

}  // namespace

FakeImagoraObject::FakeImagoraObject(std::FILE* log, bool visible, QString errorName, QString errorMessage)
    : log_(log), visible_(visible), errorName_(std::move(errorName)), errorMessage_(std::move(errorMessage)) {}

QString FakeImagoraObject::introspect(const QString&) const {
    return "<interface name=\"com.talvo.Imagora1\">"
           "<property name=\"Visible\" type=\"b\" access=\"readwrite\"/>"
           "<method name=\"OpenFile\"><arg name=\"path\" type=\"s\" direction=\"in\"/>"
           "<arg type=\"b\" direction=\"out\"/></method></interface>";
}

void FakeImagoraObject::Log(const QString& line, const QDBusMessage& message) {
    const QByteArray text = (line + " " + message.service() + "\n").toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), log_);
    std::fflush(log_);
}

bool FakeImagoraObject::Reply(const QDBusMessage& message, const QDBusConnection& connection, const QVariant& value) {
    if (!errorName_.isEmpty()) return connection.send(message.createErrorReply(errorName_, errorMessage_));
    QDBusMessage reply = message.createReply();
    if (value.isValid()) reply << value;
    return connection.send(reply);
}

bool FakeImagoraObject::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    const QList<QVariant> arguments = message.arguments();
    if (message.interface() == kInterface && message.member() == "OpenFile" && arguments.size() == 1) {
        Log("OpenFile " + arguments[0].toString(), message);
        return Reply(message, connection, QVariant(true));
    }
    if (message.interface() == kProperties && arguments.size() >= 2 && arguments[0].toString() == kInterface &&
        arguments[1].toString() == "Visible") {
        if (message.member() == "Get") {
            Log("Visible get", message);
            return Reply(message, connection, QVariant::fromValue(QDBusVariant(visible_)));
        }
        if (message.member() == "Set" && arguments.size() == 3) {
            const bool visible = arguments[2].value<QDBusVariant>().variant().toBool();
            Log(QString("Visible set ") + (visible ? "true" : "false"), message);
            if (errorName_.isEmpty()) visible_ = visible;
            return Reply(message, connection, QVariant());
        }
    }
    return false;
}

}  // namespace fakeimagora
