/* The public header alone, as strict C99. */
#include <tethrix_sdk.h>

int32_t tethrix_sdk_header_c99_check(void);

int32_t tethrix_sdk_header_c99_check(void) {
    SdkSourceDescriptor source;
    source.location.fire.index = 1;
    return (int32_t)sizeof source + source.location.fire.index;
}
