#pragma once
// Paths inside a camera: the backslash alone separates their names ("\MEMORY\A001.DCR"), as the
// camera's own file system has them. A client of the SDK may begin a path with '/' instead; the
// SDK makes such a path a camera path before it splits it. The SDK's camera sources, the core's
// cameras and folders, the simulated camera and the generator of its tree all split and join
// camera paths here.
#include <algorithm>
#include <initializer_list>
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

// The path of `names` from the root, each behind a separator: "\CARD0\DCIM" of CARD0 and DCIM.
inline std::string CameraPathOf(std::initializer_list<std::string_view> names) {
    std::string path;
    for (const std::string_view name : names) {
        path += kCameraPathSeparator;
        path += name;
    }
    return path;
}

// `name` inside `folder`, behind a separator; the root, a separator alone, takes it right behind
// its own.
inline std::string CameraPathJoin(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (folder.size() != 1 || folder.front() != kCameraPathSeparator) path += kCameraPathSeparator;
    path += name;
    return path;
}

// What follows the path's last separator; the whole path when it has none.
inline std::string CameraPathLastName(std::string_view path) {
    const size_t last = path.rfind(kCameraPathSeparator);
    return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

// The path up to the separator that ends its first name ("\CARD0" of "\CARD0\DCIM"), the
// separator it begins with kept; the whole path when no other follows.
inline std::string CameraPathTop(std::string_view path) {
    return std::string(path.substr(0, path.find(kCameraPathSeparator, 1)));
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
