#pragma once
// What every copy from a camera does with the files it passes through: a file is written into
// a temporary folder beside its target (TemporaryFolder.h) and gets its final name only when
// whole. These clear those files, and write the copy so that a full disk is told as one
// (10308), whenever the disk fills.
#include <cstddef>

#include "foundation/File.h"
#include "foundation/FilePathSpec.h"

namespace TethrixCore {

// Deletes the file when it is there; the file layer's errors pass on.
void DeleteIfPresent(const PictavelCore::FilePathSpec& path);

// The same, for ways out that already carry an error: nothing is thrown.
void DeleteQuietly(const PictavelCore::FilePathSpec& path) noexcept;

// Closes a partial copy and deletes it; nothing is thrown, the error that ended the copy is
// the one the caller hears.
void DiscardPartialFile(PictavelCore::File& file) noexcept;

// Writes `size` bytes into the open copy; 10308 from `origin` when the disk is full, else the
// file layer's error.
void WriteCopyBytes(PictavelCore::File& file, const void* data, size_t size, const char* origin);

// Closes the copy, whose last bytes may only now reach the disk: 10308 from `origin` when the
// disk is full, else the file layer's error.
void CloseCopy(PictavelCore::File& file, const char* origin);

}  // namespace TethrixCore
