#pragma once
// Whole-file reads and replacements for the small files the platform keeps (hives, stores).
#include <cstdint>
#include <string>

namespace Platform {

// Reads a regular file of at most `maxBytes` into `out`, never waiting in the open. False with
// `*err` set to the errno (EFBIG for a larger file; EISDIR for a folder and EACCES for anything
// else that is not a regular file, as OpenWithoutWaiting refuses them).
bool ReadFileBytes(const std::string& path, uint64_t maxBytes, std::string* out, int* err);

// Writes `bytes` to "<path>.new", syncs it and renames it over `path`, so that a reader sees
// the old or the new contents, never a part. False with `*err` set to the errno.
bool ReplaceFileBytes(const std::string& path, const std::string& bytes, int* err);

}  // namespace Platform
