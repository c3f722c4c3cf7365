#pragma once
// Waits until `done` holds, for what another thread (a camera's status thread, a simulated
// device) does on its own: asks every millisecond or so, for up to half a minute of real
// time. The bound only keeps a broken case from hanging; a loaded machine may leave such a
// thread without a processor for seconds, so it is no measure of speed.
#include <chrono>
#include <thread>

namespace testsupport {

template <class Done>
bool Eventually(Done&& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto giveUpAt = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= giveUpAt) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace testsupport
