/* A client of the SDK written in C, on a simulated studio of an IEEE-1394 and a SCSI camera (the
 * scene lifetime.scene beside it), for how long what it opens lives:
 *   exit fire | scsi | folder   opens a camera of that family (or a folder of this computer) with
 *                               its folder, its images and an image file, and returns from main
 *                               without closing anything: the process ends with status 0.
 *   inside                      closes from inside callbacks of running calls (a copy's progress,
 *                               a render's strips, a camera's event): each close answers at once,
 *                               the running call finishes, and what was closed goes at its end. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <tethrix_sdk.h>

static int failures = 0;

static void expect(const char* what, int32_t actual, int32_t expected) {
    if (actual != expected) {
        fprintf(stderr, "%s: got 0x%X, expected 0x%X\n", what, (unsigned)actual, (unsigned)expected);
        ++failures;
    }
}

static const SdkVersionRecord version = {2, 1, 2, 0, 28};
static char scratch[64];

static void remove_scratch(void) {
    char command[128];
    snprintf(command, sizeof command, "rm -rf '%s'", scratch);
    if (system(command) != 0) fprintf(stderr, "%s stays\n", scratch);
}

static int make_scratch(void) {
    strcpy(scratch, "/tmp/tethrix-lifetime-XXXXXX");
    if (mkdtemp(scratch) == NULL) return 0;
    atexit(remove_scratch);
    return 1;
}

static void open_sdk(void) {
    expect("open", DCOpenDriver(&version, DC_OPEN_WITH_FIRE_MANAGER), DC_STATUS_OPENED_WITH_DEFAULTS);
}

static void open_camera(uint32_t kind, SdkSourceDescriptor* camera) {
    memset(camera, 0, sizeof *camera);
    camera->type = DC_DESCRIPTOR_CAMERA;
    camera->kind = kind;
    expect("find the camera", DCFindFirstCamera(camera), 0);
    expect("open the camera", DCOpenSource(camera), 0);
}

static void open_card_folder(SdkSourceDescriptor* camera, SdkSourceDescriptor* folder) {
    memset(folder, 0, sizeof *folder);
    folder->type = DC_DESCRIPTOR_CAMERA_FOLDER;
    strcpy(folder->location.path, "CARD0\\100TLX\\");
    expect("open the card folder", DCOpenCameraFolder(camera, folder), 0);
}

static void open_image(SdkSourceDescriptor* source, SdkImageDescriptor* image) {
    memset(image, 0, sizeof *image);
    expect("open an image", DCOpenImage(source, 0, NULL, image), 0);
}

static int exit_with_objects_open(const char* family) {
    static SdkSourceDescriptor camera, folder, host;
    static SdkImageDescriptor image, file;
    char name[DC_IMAGE_NAME_BUFFER_SIZE];
    char path[DC_PATH_SIZE];
    open_sdk();
    expect("nested open", DCOpenDriver(&version, DC_OPEN_WITH_FIRE_MANAGER), 0);
    if (strcmp(family, "fire") == 0) {
        open_camera(DC_CAMERA_KIND_FIRE, &camera);
        open_card_folder(&camera, &folder);
        open_image(&folder, &image);
    } else if (strcmp(family, "scsi") == 0) {
        open_camera(DC_CAMERA_KIND_SCSI, &camera);
        open_image(&camera, &image);
    } else if (strcmp(family, "folder") == 0) {
        if (!make_scratch()) return 2;
        open_camera(DC_CAMERA_KIND_SCSI, &camera);
        expect("name of the picture", DCGetImageName(&camera, 0, name), 0);
        expect("copy the picture", DCCopyImageToFolder(&camera, 0, scratch, NULL, 1), 0);
        memset(&host, 0, sizeof host);
        host.type = DC_DESCRIPTOR_FOLDER;
        strcpy(host.location.path, scratch);
        expect("open the folder", DCOpenSource(&host), 0);
        open_image(&host, &image);
        snprintf(path, sizeof path, "%.63s/%.195s", scratch, name);
        memset(&file, 0, sizeof file);
        expect("open the image file", DCOpenImageFile(path, &file), 0);
    } else {
        return 2;
    }
    return failures == 0 ? 0 : 1;
}

/* --- closes inside callbacks ------------------------------------------------------------------- */

/* What a callback closes: the descriptors are copies of the caller's, as a client's event loop
 * would hold them. */
struct inside {
    const char* what;
    SdkSourceDescriptor* sources[2];
    SdkImageDescriptor* image;
    int close_driver;
    int32_t expected;
    int done;
    int reports;
};

static void close_now(struct inside* inside) {
    int i;
    if (inside->done) return;
    inside->done = 1;
    if (inside->image != NULL) expect(inside->what, DCCloseImage(inside->image), inside->expected);
    for (i = 0; i < 2; ++i) {
        if (inside->sources[i] != NULL) expect(inside->what, DCCloseSource(inside->sources[i]), inside->expected);
    }
    if (inside->close_driver) expect(inside->what, DCCloseDriver(), inside->expected);
}

static int32_t on_progress(int32_t state, int32_t percent, int32_t reserved, void* user) {
    struct inside* inside = user;
    (void)percent;
    (void)reserved;
    if (state == DC_PROGRESS_RUNNING) {
        ++inside->reports;
        close_now(inside);
    }
    return 1;
}

static void* on_strip(void* buffer, uint32_t bytes, void* user) {
    struct inside* inside = user;
    (void)bytes;
    ++inside->reports;
    close_now(inside);
    return buffer;
}

static int32_t on_event(int32_t event, void* user) {
    (void)event;
    close_now(user);
    return 0;
}

static int file_size(const char* folder, const char* name, long* size) {
    char path[DC_PATH_SIZE + 300];
    struct stat st;
    snprintf(path, sizeof path, "%s/%s", folder, name);
    if (stat(path, &st) != 0) return 0;
    *size = (long)st.st_size;
    return 1;
}

/* Copies the first picture of `source` into a new folder with progress; the callback closes.
 * `copied` gets the path of the copy. */
static void copy_closing(SdkSourceDescriptor* source, struct inside* inside, int32_t copyExpected,
                         char copied[DC_PATH_SIZE]) {
    static int round = 0;
    char into[DC_PATH_SIZE / 2];
    char name[DC_IMAGE_NAME_BUFFER_SIZE];
    long size = -1;
    DCProgressRecord record = {on_progress, inside};
    SdkSourceDescriptor running = *source;
    snprintf(into, sizeof into, "%.63s/copy%d", scratch, ++round);
    mkdir(into, 0777);
    expect("name of the picture", DCGetImageName(source, 0, name), 0);
    expect(inside->what, DCCopyImageToFolderWithProgressCB(&running, 0, into, NULL, 0, &record), copyExpected);
    if (inside->reports < 2) {
        fprintf(stderr, "%s: the copy reported %d times\n", inside->what, inside->reports);
        ++failures;
    }
    if (copyExpected == 0 && (!file_size(into, name, &size) || size <= 0)) {
        fprintf(stderr, "%s: no whole copy of %s\n", inside->what, name);
        ++failures;
    }
    snprintf(copied, DC_PATH_SIZE, "%s/%.*s", into, DC_PATH_SIZE / 2 - 2, name);
}

static void expect_counter(const char* what, int32_t expected) {
    int32_t memory = -1;
    expect(what, DCGetMemoryUsage(&memory), 0);
    expect(what, memory, expected);
}

static void closes_inside_callbacks(void) {
    SdkSourceDescriptor camera, folder, cameraCopy, folderCopy;
    SdkImageDescriptor image, imageCopy;
    SdkPollRecord poll;
    char copied[DC_PATH_SIZE];
    int32_t baseline = 0;
    int attempts;

    /* An IEEE-1394 camera: its folder while a copy reads from it, then the camera. The camera
     * alone is refused while its folder is open; the copy ends whole. */
    open_sdk();
    expect("memory", DCGetMemoryUsage(&baseline), 0);
    open_camera(DC_CAMERA_KIND_FIRE, &camera);
    open_card_folder(&camera, &folder);
    {
        struct inside refused = {
            "the camera while its folder is open", {&camera, NULL}, NULL, 0, DC_STATUS_FOLDERS_OPEN, 0, 0};
        copy_closing(&folder, &refused, 0, copied);
    }
    cameraCopy = camera;
    folderCopy = folder;
    {
        struct inside both = {"the card folder, then its camera", {&folderCopy, &cameraCopy}, NULL, 0, 0, 0, 0};
        copy_closing(&folder, &both, 0, copied);
    }
    expect("the folder after its copy", DCPollImages(&folder, &poll), DC_STATUS_INVALID);
    expect("the camera after the copy", DCPollImages(&camera, &poll), DC_STATUS_INVALID);
    expect_counter("nothing of the camera is counted", baseline);

    /* The SDK itself, closed during a copy from the camera's folder. */
    open_camera(DC_CAMERA_KIND_FIRE, &camera);
    open_card_folder(&camera, &folder);
    {
        struct inside driver = {"the SDK during a copy from a camera folder", {NULL, NULL}, NULL, 1, 0, 0, 0};
        copy_closing(&folder, &driver, 0, copied);
    }
    expect("the SDK is closed", DCCloseDriver(), DC_STATUS_INVALID);
    expect_counter("nothing is counted", 0);

    /* A camera that closes itself in its event callback, while a poll delivers the event. */
    open_sdk();
    memset(&camera, 0, sizeof camera);
    {
        struct inside event = {"the camera from its event callback", {&cameraCopy, NULL}, NULL, 0, 0, 0, 0};
        camera.type = DC_DESCRIPTOR_CAMERA;
        camera.kind = DC_CAMERA_KIND_FIRE;
        camera.eventCallback = on_event;
        camera.eventUser = &event;
        expect("find the camera", DCFindFirstCamera(&camera), 0);
        expect("open the camera", DCOpenSource(&camera), 0);
        cameraCopy = camera;
        expect("a picture", DCCaptureImage(&camera), 0);
        for (attempts = 0; !event.done && attempts < 5000; ++attempts) {
            const struct timespec pause = {0, 1000000};
            if (DCPollImages(&camera, &poll) != 0) break;
            nanosleep(&pause, NULL);
        }
        if (!event.done) {
            fprintf(stderr, "no event came\n");
            ++failures;
        }
        expect("the camera after its event", DCPollImages(&camera, &poll), DC_STATUS_INVALID);
    }
    expect_counter("nothing of the camera is counted", baseline);

    /* A SCSI camera: during a copy of its picture, and during a render of it; the copy during
     * its render as an image file. */
    open_camera(DC_CAMERA_KIND_SCSI, &camera);
    cameraCopy = camera;
    {
        struct inside scsi = {"the SCSI camera during a copy", {&cameraCopy, NULL}, NULL, 0, 0, 0, 0};
        copy_closing(&camera, &scsi, 0, copied);
    }
    expect_counter("nothing of the SCSI camera is counted", baseline);
    {
        const char* whats[4] = {"the image during its render", "the camera during a render of its image",
                                "the image file during its render", "the SDK during a render"};
        int which;
        for (which = 0; which < 4; ++which) {
            struct inside render = {whats[which], {NULL, NULL}, NULL, 0, 0, 0, 0};
            SdkImageBuffer buffer;
            void* strip;
            if (which == 2) {
                memset(&image, 0, sizeof image);
                expect("open the image file", DCOpenImageFile(copied, &image), 0);
            } else {
                open_camera(DC_CAMERA_KIND_SCSI, &camera);
                open_image(&camera, &image);
            }
            expect("sub-sampling", DCSetSubSample(&image, 4), 0);
            cameraCopy = camera;
            imageCopy = image;
            if (which == 0 || which == 2) render.image = &imageCopy;
            if (which == 1) render.sources[0] = &cameraCopy;
            if (which == 3) render.close_driver = 1;
            strip = malloc(image.geometry.stripBytes);
            memset(&buffer, 0, sizeof buffer);
            buffer.buffer = strip;
            buffer.size = image.geometry.stripBytes;
            buffer.user = &render;
            buffer.strip = on_strip;
            expect(render.what, DCGetImage(&image, &buffer, NULL), 0);
            free(strip);
            if (render.reports < 2) {
                fprintf(stderr, "%s: %d strips\n", render.what, render.reports);
                ++failures;
            }
            expect("the image after its render", DCCloseImage(&image), DC_STATUS_INVALID);
            if (which == 0) expect("the camera of the image", DCCloseSource(&camera), 0);
            if (which == 1) expect("the camera after the render", DCCloseSource(&camera), DC_STATUS_NO_HANDLE);
            if (which == 2) expect_counter("nothing of the image file is counted", baseline);
        }
    }
    expect("the SDK after the render", DCCloseDriver(), DC_STATUS_INVALID);
    expect_counter("nothing is counted", 0);
}

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "exit") == 0) return exit_with_objects_open(argv[2]);
    if (argc == 2 && strcmp(argv[1], "inside") == 0) {
        if (!make_scratch()) return 2;
        closes_inside_callbacks();
        if (failures != 0) fprintf(stderr, "%d check(s) failed\n", failures);
        return failures == 0 ? 0 : 1;
    }
    fprintf(stderr, "usage: %s exit fire|scsi|folder, or %s inside\n", argv[0], argv[0]);
    return 2;
}
