#include "platform/StandInErrors.h"

namespace Platform::stand_ins {

std::atomic<FsError> fsError{nullptr};
std::atomic<FsErrorOnFd> fsErrorOnFd{nullptr};
std::atomic<FsWriteRoom> fsWriteRoom{nullptr};
std::atomic<RegistryError> registryError{nullptr};
std::atomic<SetupError> setupError{nullptr};

}  // namespace Platform::stand_ins
