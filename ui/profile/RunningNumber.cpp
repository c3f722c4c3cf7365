#include "ui/profile/RunningNumber.h"

#include "ui/profile/ProfileFileNaming.h"
#include "ui/profile/ProfileItemManager.h"

namespace TethrixUi {

int32_t ProfileRunningNumber() {
    int32_t number = 0;
    ProfileItemManager().GetInt(kCopyToStartFrom, number);
    return ProfileFileNaming::StartOrFirst(number);
}

int32_t RaiseProfileRunningNumber(int32_t number) {
    const int32_t saved = ProfileRunningNumber();
    if (number <= saved) return saved;
    ProfileItemManager().WriteInt(kCopyToStartFrom, number);
    return number;
}

}  // namespace TethrixUi
