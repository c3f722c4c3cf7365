#pragma once
// Ownership of one profile of the colour-management library: freed when the owner goes,
// unless it was handed on. A refused free is logged, never thrown.
#include <cstdint>
#include <utility>

namespace PictavelCore {

class ProfileHandle {
public:
    ProfileHandle() = default;
    explicit ProfileHandle(uint32_t handle) : handle_(handle) {}
    ProfileHandle(ProfileHandle&& other) noexcept : handle_(std::exchange(other.handle_, 0u)) {}
    ProfileHandle& operator=(ProfileHandle&& other) noexcept {
        if (this != &other) {
            Free();
            handle_ = std::exchange(other.handle_, 0u);
        }
        return *this;
    }
    ProfileHandle(const ProfileHandle&) = delete;
    ProfileHandle& operator=(const ProfileHandle&) = delete;
    ~ProfileHandle() { Free(); }

    uint32_t Get() const { return handle_; }

private:
    void Free() noexcept;

    uint32_t handle_ = 0;
};

}  // namespace PictavelCore
