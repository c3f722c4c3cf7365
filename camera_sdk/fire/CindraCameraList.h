#pragma once
// The process's list of IEEE-1394 cameras, in the order they were added. It owns the
// cameras; their next links follow the list.
#include <cstdint>
#include <memory>
#include <vector>

class CindraCamera;

namespace TethrixSdk {

class CindraCameraList {
public:
    static CindraCameraList& Instance();

    CindraCamera* First() const;
    CindraCamera* FindByDriverId(uint32_t driverId) const;
    CindraCamera* FindByHandle(uint32_t handle) const;
    // 1-based; null out of range.
    CindraCamera* At(int32_t index) const;
    int32_t Count() const { return int32_t(cameras_.size()); }
    std::vector<CindraCamera*> Cameras() const;

    CindraCamera* Append(std::unique_ptr<CindraCamera> camera);
    std::unique_ptr<CindraCamera> Unlink(CindraCamera* camera);

private:
    void Relink();

    std::vector<std::unique_ptr<CindraCamera>> cameras_;
};

}  // namespace TethrixSdk
