#include "platform/OsVersion.h"

#include <mutex>

namespace platform {
namespace {
std::mutex g_mutex;
OsVersion g_version;
}  // namespace

OsVersion GetOsVersion() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_version;
}

OsVersion SetOsVersionForTesting(OsVersion version) {
    std::lock_guard<std::mutex> lock(g_mutex);
    OsVersion previous = g_version;
    g_version = version;
    return previous;
}

}  // namespace platform
