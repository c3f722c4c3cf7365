// The JPEG library's error manager of the raw image files: warnings counted and reset, and
// the library's error path returning to the caller instead of ending the process.
#include <gtest/gtest.h>

#include <csetjmp>
#include <vector>

#include "raw_image/formats/SdkJpegErrorManager.h"

using namespace TethrixSdk;

namespace {

TEST(SdkJpegErrorManager, CountsWarningsAndResets)
{
    SdkJpegErrorManager manager;
    jpeg_decompress_struct info{};
    info.err = SdkJpegInstallErrorManager(&manager);
    auto* common = reinterpret_cast<j_common_ptr>(&info);

    JpegEmitMessage(common, 0);
    JpegEmitMessage(common, 3);
    EXPECT_EQ(manager.pub.num_warnings, 0) << "informational messages change nothing";
    JpegEmitMessage(common, -1);
    JpegEmitMessage(common, -1);
    EXPECT_EQ(manager.pub.num_warnings, 2);

    manager.pub.msg_code = 42;
    JpegResetErrorManager(common);
    EXPECT_EQ(manager.pub.msg_code, 0);
    EXPECT_EQ(manager.pub.num_warnings, 0);
}

// The library's own error path jumps back to the caller instead of ending the process.
int DecodeHeader(const std::vector<uint8_t>& bytes, int* jumped)
{
    SdkJpegErrorManager manager;
    jpeg_decompress_struct info{};
    info.err = SdkJpegInstallErrorManager(&manager);
    if (setjmp(manager.jump) != 0) {
        *jumped = 1;
        jpeg_destroy_decompress(&info);
        return -1;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    const int status = jpeg_read_header(&info, TRUE);
    jpeg_destroy_decompress(&info);
    return status;
}

TEST(SdkJpegErrorManager, ErrorExitReturnsToTheCaller)
{
    int jumped = 0;
    const std::vector<uint8_t> notJpeg = {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'};
    EXPECT_EQ(DecodeHeader(notJpeg, &jumped), -1);
    EXPECT_EQ(jumped, 1);
}

}  // namespace
