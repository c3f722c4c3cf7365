#include "camera_sdk/scsi/SdkScsiCardSource.h"

namespace TethrixSdk {

SdkScsiCardSource::SdkScsiCardSource() = default;

// The card goes before the list: closing images never needs the card.
SdkScsiCardSource::~SdkScsiCardSource() { volume_.reset(); }

}  // namespace TethrixSdk
