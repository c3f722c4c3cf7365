#include "ui/profile/ProfileFileNaming.h"

#include "ui/profile/ProfileItemManager.h"

namespace TethrixUi {

ProfileFileNaming ProfileFileNaming::Read() {
    ProfileItemManager items;
    ProfileFileNaming naming;
    int32_t digits = 0;
    int32_t start = 0;
    items.GetString(kCopyToBasename, naming.baseName);
    items.GetInt(kCopyToNumDigits, digits);
    items.GetInt(kCopyToStartFrom, start);
    naming.digits = DigitsOrFirst(digits);
    naming.start = StartOrFirst(start);
    return naming;
}

}  // namespace TethrixUi
