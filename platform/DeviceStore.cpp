#include "platform/DeviceStore.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/FileBytes.h"
#include "platform/LastError.h"
#include "platform/StandInErrors.h"
#include "platform/folders/SystemFolders.h"

namespace Platform::devices {
namespace {

constexpr uint64_t kMaxStoreBytes = 16ull << 20;
constexpr DevInfoHandle kFirstStoreSet = DevInfoHandle(1) << 40;

struct Member {
    Guid classGuid;
    std::string instanceId;
    std::string line;  // the line as the file holds it, to find it again for a removal
};

struct StoreSets {
    std::mutex mutex;
    std::map<DevInfoHandle, std::vector<Member>> sets;
    DevInfoHandle last = kFirstStoreSet;
};

StoreSets& Sets() {
    static StoreSets sets;
    return sets;
}

std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool ParseLine(const std::string& rawLine, Member* member, bool* present) {
    std::string line = rawLine;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t tab1 = line.find('\t');
    if (tab1 == std::string::npos) return false;
    const std::size_t tab2 = line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos || line.find('\t', tab2 + 1) != std::string::npos) return false;
    const std::string flag = line.substr(tab2 + 1);
    if (flag != "0" && flag != "1") return false;
    member->instanceId = line.substr(tab1 + 1, tab2 - tab1 - 1);
    member->line = rawLine;
    *present = flag == "1";
    // Instance ids are printable text; a control byte (a NUL included) makes it no device line.
    for (unsigned char c : member->instanceId)
        if (c < 0x20 || c == 0x7F) return false;
    return !member->instanceId.empty() && GuidFromText(line.substr(0, tab1), &member->classGuid);
}

bool FindStoreMember(DevInfoHandle set, const DevInfoData* data, Member* out) {
    StoreSets& s = Sets();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.sets.find(set);
    if (it == s.sets.end()) return FailWith(kErrorInvalidHandle);
    if (!data || data->cbSize != sizeof(DevInfoData)) return FailWith(kErrorInvalidUserBuffer);
    if (data->reserved == 0 || data->reserved > it->second.size()) return FailWith(kErrorInvalidParameter);
    *out = it->second[data->reserved - 1];
    return true;
}

bool HexField(const std::string& text, std::size_t pos, std::size_t digits, uint64_t* value) {
    if (pos + digits > text.size()) return false;
    const char* first = text.data() + pos;
    auto [end, ec] = std::from_chars(first, first + digits, *value, 16);
    return ec == std::errc() && end == first + digits;
}

}  // namespace

std::string DeviceStorePath() { return WindowsFolder() + "/devices.txt"; }

std::string GuidToText(const Guid& g) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.data1),
                  unsigned(g.data2), unsigned(g.data3), g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4],
                  g.data4[5], g.data4[6], g.data4[7]);
    return text;
}

bool GuidFromText(const std::string& text, Guid* guid) {
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
        text[19] != '-' || text[24] != '-')
        return false;
    uint64_t v = 0;
    Guid g;
    if (!HexField(text, 1, 8, &v)) return false;
    g.data1 = uint32_t(v);
    if (!HexField(text, 10, 4, &v)) return false;
    g.data2 = uint16_t(v);
    if (!HexField(text, 15, 4, &v)) return false;
    g.data3 = uint16_t(v);
    const std::size_t bytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!HexField(text, bytePos[i], 2, &v)) return false;
        g.data4[i] = uint8_t(v);
    }
    *guid = g;
    return true;
}

DevInfoHandle OpenDeviceStoreSet(const Guid& classGuid, uint32_t flags) {
    if (uint32_t code = SetupCallError(SetupCall::kGetClassDevs)) {
        SetLastError(code);
        return kInvalidDevInfo;
    }
    std::string bytes;
    int err = 0;
    std::vector<Member> members;
    if (ReadFileBytes(DeviceStorePath(), kMaxStoreBytes, &bytes, &err)) {
        for (const std::string& line : SplitLines(bytes)) {
            Member member;
            bool present = false;
            if (!ParseLine(line, &member, &present) || !(member.classGuid == classGuid)) continue;
            if ((flags & kDigcfPresent) && !present) continue;
            members.push_back(std::move(member));
        }
    } else if (err != ENOENT) {
        SetLastError(Win32FromErrno(err));
        return kInvalidDevInfo;
    }
    StoreSets& s = Sets();
    std::lock_guard<std::mutex> lock(s.mutex);
    const DevInfoHandle set = ++s.last;
    s.sets[set] = std::move(members);
    SetLastError(0);
    return set;
}

bool IsDeviceStoreSet(DevInfoHandle set) { return set > kFirstStoreSet && set != kInvalidDevInfo; }

int32_t DestroyDeviceStoreSet(DevInfoHandle set) {
    StoreSets& s = Sets();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.sets.erase(set) ? 1 : FailWith(kErrorInvalidHandle);
}

int32_t SetupDiEnumDeviceInfo(DevInfoHandle set, uint32_t index, DevInfoData* data) {
    if (uint32_t code = SetupCallError(SetupCall::kEnumDeviceInfo)) return FailWith(code);
    StoreSets& s = Sets();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.sets.find(set);
    if (it == s.sets.end()) return FailWith(kErrorInvalidHandle);
    if (!data || data->cbSize != sizeof(DevInfoData)) return FailWith(kErrorInvalidUserBuffer);
    if (index >= it->second.size()) return FailWith(kErrorNoMoreItems);
    data->classGuid = it->second[index].classGuid;
    data->devInst = index + 1;
    data->reserved = uintptr_t(index) + 1;
    return 1;
}

int32_t SetupDiGetDeviceInstanceIdA(DevInfoHandle set, const DevInfoData* data, char* buffer, uint32_t bufferSize,
                                    uint32_t* requiredSize) {
    if (uint32_t code = SetupCallError(SetupCall::kGetDeviceInstanceId)) return FailWith(code);
    Member member;
    if (!FindStoreMember(set, data, &member)) return 0;
    const uint64_t needed = uint64_t(member.instanceId.size()) + 1;
    if (requiredSize) *requiredSize = uint32_t(needed);
    if (!buffer || bufferSize < needed) return FailWith(kErrorInsufficientBuffer);
    std::memcpy(buffer, member.instanceId.c_str(), std::size_t(needed));
    return 1;
}

int32_t SetupDiRemoveDevice(DevInfoHandle set, DevInfoData* data) {
    if (uint32_t code = SetupCallError(SetupCall::kRemoveDevice)) return FailWith(code);
    Member member;
    if (!FindStoreMember(set, data, &member)) return 0;
    const std::string path = DeviceStorePath();
    std::string bytes;
    int err = 0;
    if (!ReadFileBytes(path, kMaxStoreBytes, &bytes, &err))
        return FailWith(err == ENOENT ? kErrorNoSuchDevinst : Win32FromErrno(err));
    // Cut exactly the member's line, its line feed included, so every other byte stays.
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const std::size_t lineEnd = end == std::string::npos ? bytes.size() : end;
        if (bytes.compare(start, lineEnd - start, member.line) == 0) {
            bytes.erase(start, (end == std::string::npos ? bytes.size() : end + 1) - start);
            if (!ReplaceFileBytes(path, bytes, &err)) return FailWith(Win32FromErrno(err));
            return 1;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return FailWith(kErrorNoSuchDevinst);
}

}  // namespace Platform::devices
