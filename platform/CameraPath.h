#pragma once
// Paths inside a camera: the backslash alone separates their names ("\MEMORY\A001.DCR"), as the
// camera's own file system has them. A client of the SDK may begin a path with '/' instead; the
// SDK makes such a path a camera path before it splits it. The SDK's camera sources, the simulated
// camera and the generator of its tree all split camera paths here.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

inline constexpr char kCameraPathSeparator = '\\';

// The names between the separators, in order; a leading, trailing or doubled separator adds no
// empty name. Any other character, '/' too, belongs to a name.
inline std::vector<std::string> CameraPathParts(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find(kCameraPathSeparator, start), path.size());
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// A client's path as a camera path: a leading '/' stands for the separator, and a path that does
// not begin with one gets one in front.
inline std::string CameraPathFromClient(std::string_view path) {
    std::string camera(path);
    if (!camera.empty() && camera.front() == '/') camera.front() = kCameraPathSeparator;
    if (camera.empty() || camera.front() != kCameraPathSeparator) camera.insert(camera.begin(), kCameraPathSeparator);
    return camera;
}

}  // namespace Platform
