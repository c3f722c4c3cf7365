#include "camera_sdk/scsi/SdkScsiCardSource.h"

SdkScsiCardSource::SdkScsiCardSource() = default;

// The card goes before the list: closing images never needs the card.
SdkScsiCardSource::~SdkScsiCardSource() { volume_.reset(); }
