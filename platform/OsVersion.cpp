#include "platform/OsVersion.h"

#include "platform/StandIns.h"

namespace Platform {

Replaceable<OsVersion> stand_ins::osVersion;

OsVersion GetOsVersion() { return stand_ins::osVersion.Current(); }

}  // namespace Platform
