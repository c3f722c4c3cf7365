#include "platform/OsVersion.h"

#include <mutex>

namespace platform {
namespace {
std::mutex g_versionMutex;
OsVersion g_osVersion;
}  // namespace

OsVersion GetOsVersion() {
    std::lock_guard<std::mutex> lock(g_versionMutex);
    return g_osVersion;
}

OsVersion SetOsVersionForTesting(OsVersion version) {
    std::lock_guard<std::mutex> lock(g_versionMutex);
    OsVersion previous = g_osVersion;
    g_osVersion = version;
    return previous;
}

}  // namespace platform
