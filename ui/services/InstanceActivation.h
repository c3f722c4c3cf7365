#pragma once
// How a refused second instance asks the running one to come to the front: the running
// instance listens on the local socket <folder>/activate-<pid>; a request sends "ACTIVATE\n".
#include <QLocalServer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace TethrixUi {

class InstanceActivation {
public:
    // Listens for requests to instance `pid` (a stale socket is removed first); `onActivate`
    // runs on the UI thread for each request. False when the socket cannot be made.
    bool Listen(const std::string& folder, uint32_t pid, std::function<void()> onActivate);
    void StopListening();
    bool IsListening() const { return server_ && server_->isListening(); }

    // Sends one request to instance `pid`; false when it cannot be delivered.
    static bool RequestActivation(const std::string& folder, uint32_t pid);
    static std::string SocketPath(const std::string& folder, uint32_t pid);

private:
    void ReadRequest(class QLocalSocket* socket);

    std::unique_ptr<QLocalServer> server_;
    std::function<void()> onActivate_;
};

}  // namespace TethrixUi
