// Text attributes of plug-in references are taken only from what the plug-in delivered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "camera_core/ReadTextAttribute.h"

namespace {

using PictavelCore::BBPlugIn;
using TethrixCore::ReadTextAttribute;

// What the scripted plug-in answers: the length it reports, the bytes it writes (never more
// than the room) and the count it reports back.
struct Answer {
    QLNXStatus infoStatus = 0;
    int32_t length = 0;
    QLNXStatus valueStatus = 0;
    std::string bytes;
    int32_t delivered = -2;  // -2: the number of bytes written
    int32_t roomSeen = -1;
};
Answer answer;

QLNXStatus Info(QLNXRef, int32_t, int32_t* type, int32_t* count) {
    *type = QLNX_TYPE_TEXT;
    *count = answer.length;
    return answer.infoStatus;
}

QLNXStatus Value(QLNXRef, int32_t, int32_t* count, void* buffer) {
    answer.roomSeen = *count;
    if (answer.valueStatus != 0) return answer.valueStatus;
    const size_t written = std::min(answer.bytes.size(), static_cast<size_t>(std::max(*count, 0)));
    std::memcpy(buffer, answer.bytes.data(), written);
    *count = answer.delivered == -2 ? static_cast<int32_t>(written) : answer.delivered;
    return 0;
}

TEST(ReadTextAttribute, TheTextIsWhatThePlugInDeliveredUpToItsFirstNul) {
    struct Case {
        const char* what;
        Answer answer;
        QLNXStatus status;
        std::string text;
    };
    const std::string big(70000, 'x');
    const Case cases[] = {
        {"a name that fills the room", {0, 5, 0, "Alpha"}, 0, "Alpha"},
        {"an embedded NUL ends it", {0, 5, 0, std::string("Al\0ha", 5)}, 0, "Al"},
        {"fewer delivered than reported", {0, 5, 0, "Alpha", 3}, 0, "Alp"},
        {"a delivered count beyond the room", {0, 5, 0, "Alpha", 500}, 0, "Alpha"},
        {"a negative delivered count", {0, 5, 0, "Alpha", -7}, 0, ""},
        {"an empty text is not read", {0, 0, 0, "junk"}, 0, ""},
        {"the largest text", {0, 65536, 0, std::string(65536, 'y')}, 0, std::string(65536, 'y')},
        {"a text above 64 KiB", {0, 65537, 0, big}, QLNX_INVALID_VALUE, ""},
        {"a negative length", {0, -1, 0, ""}, QLNX_INVALID_VALUE, ""},
        {"the info fails", {106, 5, 0, "Alpha"}, 106, ""},
        {"the value fails", {0, 5, 113, "Alpha"}, 113, ""},
    };
    OrxRef<BBPlugIn> plugin(new BBPlugIn(nullptr));
    plugin->QLNXGetAttributeInfo = &Info;
    plugin->QLNXGetAttributeValue = &Value;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answer = c.answer;
        std::string text = "stale";
        EXPECT_EQ(ReadTextAttribute(*plugin, 0x20000001, QLNX_ATTR_CAMERA_NAME, text), c.status);
        EXPECT_EQ(text, c.text);
        if (c.status == 0 && c.answer.length > 0) {
            EXPECT_EQ(answer.roomSeen, c.answer.length) << "the room is the reported length";
        }
    }
    OrxRef<BBPlugIn> unbound(new BBPlugIn(nullptr));
    std::string text = "stale";
    EXPECT_EQ(ReadTextAttribute(*unbound, 1, QLNX_ATTR_CAMERA_NAME, text), QLNX_NOT_SUPPORTED);
    EXPECT_EQ(text, "");
}

}  // namespace
