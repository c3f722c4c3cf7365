#pragma once
// Sets a flag for the life of the scope.

namespace TethrixCore {

class StFlag {
public:
    explicit StFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~StFlag() { flag_ = false; }
    StFlag(const StFlag&) = delete;
    StFlag& operator=(const StFlag&) = delete;

private:
    bool& flag_;
};

}  // namespace TethrixCore
