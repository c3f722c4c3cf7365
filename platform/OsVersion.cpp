#include "platform/OsVersion.h"

#include "platform/StandIns.h"

namespace platform {

Replaceable<OsVersion> stand_ins::osVersion;

OsVersion GetOsVersion() { return stand_ins::osVersion.Current(); }

}  // namespace platform
