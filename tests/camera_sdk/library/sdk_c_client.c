/* A client of the SDK written in C: opens and closes the SDK and makes calls that need
 * no device, checking the statuses that the C interface promises. With --studio (and
 * TETHRIX_SIMULATE set) it only checks that the studio's IEEE-1394 camera is on the bus at once. */
#include <stdio.h>
#include <string.h>

#include <tethrix_sdk.h>

static int failures = 0;

static void expect(const char* what, int32_t actual, int32_t expected) {
    if (actual != expected) {
        fprintf(stderr, "%s: got 0x%X, expected 0x%X\n", what, (unsigned)actual, (unsigned)expected);
        ++failures;
    }
}

static int32_t progress(int32_t state, int32_t percent, int32_t reserved, void* user) {
    (void)state;
    (void)percent;
    (void)reserved;
    (void)user;
    return 1;
}

static int find_studio_camera(void) {
    const SdkVersionRecord version = {2, 1, 2, 0, 28};
    SdkSourceDescriptor camera;
    expect("open", DCOpenDriver(&version, DC_OPEN_WITH_FIRE_MANAGER), DC_STATUS_OPENED_WITH_DEFAULTS);
    memset(&camera, 0, sizeof camera);
    camera.type = DC_DESCRIPTOR_CAMERA;
    camera.kind = DC_CAMERA_KIND_FIRE;
    camera.location.fire.index = 1;
    expect("the studio's camera", DCFindFirstCamera(&camera), 0);
    expect("cameras on the bus", camera.location.fire.count, 1);
    expect("close", DCCloseDriver(), 0);
    return failures == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
    const SdkVersionRecord version = {2, 1, 2, 0, 28};
    SdkSourceDescriptor source;
    SdkImageDescriptor image;
    SdkPollRecord poll;
    DCProgressRecord record = {progress, NULL};
    int32_t memory = -1;
    char name[DC_IMAGE_NAME_BUFFER_SIZE];

    if (argc > 1 && strcmp(argv[1], "--studio") == 0) return find_studio_camera();

    expect("sizeof SdkSourceDescriptor", (int32_t)sizeof(SdkSourceDescriptor), 480);
    expect("sizeof SdkImageDescriptor", (int32_t)sizeof(SdkImageDescriptor), 272);

    expect("close before open", DCCloseDriver(), DC_STATUS_INVALID);
    expect("open", DCOpenDriver(&version, DC_OPEN_WITHOUT_FIRE_MANAGER), DC_STATUS_OPENED_WITH_DEFAULTS);
    expect("nested open", DCOpenDriver(&version, DC_OPEN_WITH_FIRE_MANAGER), 0);
    expect("memory usage", DCGetMemoryUsage(&memory), 0);
    if (memory <= 0) {
        fprintf(stderr, "memory usage %d after open\n", memory);
        ++failures;
    }

    memset(&source, 0, sizeof source);
    expect("poll without handle", DCPollImages(&source, &poll), DC_STATUS_NO_HANDLE);
    expect("format without handle", DCFormatCameraDiskWithProgressCB(&source, &record), DC_STATUS_NO_HANDLE);
    expect("name with null descriptor", DCGetImageName(NULL, 0, name), DC_STATUS_INVALID);
    source.type = DC_DESCRIPTOR_CAMERA_FOLDER;
    expect("open a camera folder as a source", DCOpenSource(&source), DC_STATUS_WRONG_DESCRIPTOR);
    source.type = DC_DESCRIPTOR_FOLDER;
    expect("first camera of a folder", DCFindFirstCamera(&source), DC_STATUS_WRONG_DESCRIPTOR);
    source.type = DC_DESCRIPTOR_CAMERA;
    source.kind = DC_CAMERA_KIND_FIRE;
    expect("property list without manager", DCGetPropertyList(&source, NULL, NULL), DC_STATUS_NO_FIRE_MANAGER);

    memset(&image, 0, sizeof image);
    expect("thumbnail of no image", DCGetThumbnail(&image, NULL), DC_STATUS_INVALID);
    expect("thumbnail of null", DCGetThumbnail(NULL, NULL), DC_STATUS_NULL_IMAGE_DESCRIPTOR);
    expect("close no image", DCCloseImage(&image), DC_STATUS_INVALID);
    expect("convert without handle", DCConvertToJPEG(&image, "/tmp/x.jpg", NULL, NULL, NULL), DC_STATUS_INVALID);

    /* Without TETHRIX_SIMULATE no simulated device exists: the bus has no camera. */
    memset(&source, 0, sizeof source);
    source.type = DC_DESCRIPTOR_CAMERA;
    source.kind = DC_CAMERA_KIND_FIRE;
    expect("no camera without a studio", DCFindFirstCamera(&source), DC_STATUS_NO_MORE);

    expect("inner close", DCCloseDriver(), 0);
    expect("outer close", DCCloseDriver(), 0);
    expect("close after close", DCCloseDriver(), DC_STATUS_INVALID);

    if (failures != 0) {
        fprintf(stderr, "%d check(s) failed\n", failures);
        return 1;
    }
    return 0;
}
