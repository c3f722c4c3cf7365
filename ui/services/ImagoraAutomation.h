#pragma once
// The image browser's automation over the session bus: the service com.talvo.Imagora, object
// /com/talvo/Imagora, interface com.talvo.Imagora1 with the property Visible and the method
// OpenFile. Each use connects anew and Release drops the connection, so a browser that was
// restarted meanwhile is found again.
#include <QDBusConnection>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace TethrixUi {

// A failed call: the browser's own errors (com.talvo.Imagora.Error.*) are shown, any other
// bus error is not.
struct ImagoraError {
    std::string name;
    std::string message;
    bool FromBrowser() const;
    // "name - message", "unknown error" in place of an empty message.
    std::string Text() const;
};

class ImagoraAutomation {
public:
    static constexpr const char* kService = "com.talvo.Imagora";
    static constexpr const char* kPath = "/com/talvo/Imagora";
    static constexpr const char* kInterface = "com.talvo.Imagora1";

    ImagoraAutomation();
    ~ImagoraAutomation();
    ImagoraAutomation(const ImagoraAutomation&) = delete;
    ImagoraAutomation& operator=(const ImagoraAutomation&) = delete;

    // The browser is known to the bus: its name has an owner or can be activated.
    bool IsRegistered();
    // Starts the browser when its name has no owner; the error when it could not be started.
    std::optional<ImagoraError> Connect();
    std::optional<ImagoraError> GetVisible(bool& visible);
    std::optional<ImagoraError> SetVisible(bool visible);
    std::optional<ImagoraError> OpenFile(const std::string& path);
    void Release();

    // How long one call may take (25 s unless changed).
    static int32_t& CallTimeoutMs();

private:
    bool EnsureBus();
    std::optional<ImagoraError> Call(QDBusMessage message, QDBusMessage* reply);

    QString connectionName_;
    std::optional<QDBusConnection> bus_;
};

}  // namespace TethrixUi
