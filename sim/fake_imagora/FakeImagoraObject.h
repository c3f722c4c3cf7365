#pragma once
// The browser's automation object at /com/talvo/Imagora, interface com.talvo.Imagora1: the
// property Visible (b) and the method OpenFile(s) -> b. Every call is logged as one line
// ("Visible get", "Visible set true", "OpenFile <path>", each followed by the caller's bus
// name); with an error name set, every call answers that error instead.
#include <QDBusVirtualObject>
#include <QString>

#include <cstdio>

namespace fakeimagora {

class FakeImagoraObject final : public QDBusVirtualObject {
public:
    FakeImagoraObject(std::FILE* log, bool visible, QString errorName, QString errorMessage);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    void Log(const QString& line, const QDBusMessage& message);
    bool Reply(const QDBusMessage& message, const QDBusConnection& connection, const QVariant& value);

    std::FILE* log_;
    bool visible_;
    QString errorName_;
    QString errorMessage_;
};

}  // namespace fakeimagora
