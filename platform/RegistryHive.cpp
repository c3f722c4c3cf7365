#include "platform/RegistryHive.h"

#include <array>
#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/Text.h"

namespace Platform::registry {
namespace {

// File layout, little-endian:
//   header: magic (8) | body size (u64) | CRC-32 of the body (u32) | key count (u32)
//   body, per key: path length (u32) | path | value count (u32) |
//                  per value: name length (u32) | name | type (u32) | data length (u32) | data
constexpr char kMagic[8] = {'T', 'X', 'H', 'I', 'V', 'E', '0', '1'};
constexpr std::size_t kHeaderBytes = 8 + 8 + 4 + 4;

const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

uint32_t Crc32(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) crc = CrcTable()[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void PutText(std::string& out, const std::string& text) {
    AppendLittle32(out, uint32_t(text.size()));
    out += text;
}

// Reads the body with every length checked against what is left.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool U32(uint32_t* v) {
        if (Left() < 4) return false;
        *v = LoadLittle32(Here());
        pos_ += 4;
        return true;
    }
    bool U64(uint64_t* v) {
        if (Left() < 8) return false;
        *v = LoadLittle64(Here());
        pos_ += 8;
        return true;
    }
    bool Text(std::string* text, uint64_t limit) {
        uint32_t n = 0;
        if (!U32(&n) || n > limit || n > Left()) return false;
        text->assign(bytes_.substr(pos_, n));
        pos_ += n;
        return true;
    }
    uint64_t Left() const { return bytes_.size() - pos_; }

private:
    const uint8_t* Here() const { return reinterpret_cast<const uint8_t*>(bytes_.data() + pos_); }

    std::string_view bytes_;
    std::size_t pos_ = 0;
};

// Smallest possible records, to refuse counts that the remaining bytes cannot hold.
constexpr uint64_t kMinKeyBytes = 8;
constexpr uint64_t kMinValueBytes = 12;

}  // namespace

std::string RegistryHive::NormalisePath(std::string_view path) {
    std::string out;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) {
            if (!out.empty()) out += '\\';
            out.append(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return out;
}

std::string RegistryHive::JoinPath(const std::string& parent, std::string_view child) {
    return NormalisePath(parent + "\\" + std::string(child));
}

std::optional<RegistryHive> RegistryHive::Parse(std::string_view bytes) {
    if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
    Reader header(bytes.substr(sizeof kMagic, kHeaderBytes - sizeof kMagic));
    uint64_t bodySize = 0;
    uint32_t crc = 0, keyCount = 0;
    header.U64(&bodySize);
    header.U32(&crc);
    header.U32(&keyCount);
    const std::string_view body = bytes.substr(kHeaderBytes);
    if (bodySize != body.size() || Crc32(body) != crc) return std::nullopt;
    Reader in(body);
    if (keyCount > in.Left() / kMinKeyBytes) return std::nullopt;
    RegistryHive hive;
    for (uint32_t k = 0; k < keyCount; ++k) {
        Key key;
        uint32_t valueCount = 0;
        if (!in.Text(&key.path, in.Left()) || !in.U32(&valueCount)) return std::nullopt;
        if (key.path.empty() || key.path != NormalisePath(key.path)) return std::nullopt;
        if (valueCount > in.Left() / kMinValueBytes) return std::nullopt;
        for (uint32_t v = 0; v < valueCount; ++v) {
            Value value;
            if (!in.Text(&value.name, in.Left()) || !in.U32(&value.type)) return std::nullopt;
            if (!in.Text(&value.data, kMaxValueBytes)) return std::nullopt;
            for (const Value& earlier : key.values)
                if (CompareNoCase(earlier.name, value.name) == 0) return std::nullopt;
            key.values.push_back(std::move(value));
        }
        const std::string folded = FoldAscii(key.path);
        if (hive.keys_.count(folded)) return std::nullopt;
        hive.keys_.emplace(folded, std::move(key));
    }
    if (in.Left() != 0) return std::nullopt;
    return hive;
}

std::string RegistryHive::Serialise() const {
    std::string body;
    for (const auto& [folded, key] : keys_) {
        PutText(body, key.path);
        AppendLittle32(body, uint32_t(key.values.size()));
        for (const Value& value : key.values) {
            PutText(body, value.name);
            AppendLittle32(body, value.type);
            PutText(body, value.data);
        }
    }
    std::string out(kMagic, sizeof kMagic);
    AppendLittle64(out, body.size());
    AppendLittle32(out, Crc32(body));
    AppendLittle32(out, uint32_t(keys_.size()));
    return out + body;
}

const RegistryHive::Key* RegistryHive::FindKey(const std::string& path) const {
    auto it = keys_.find(FoldAscii(NormalisePath(path)));
    return it == keys_.end() ? nullptr : &it->second;
}

RegistryHive::Key* RegistryHive::FindKey(const std::string& path) {
    auto it = keys_.find(FoldAscii(NormalisePath(path)));
    return it == keys_.end() ? nullptr : &it->second;
}

bool RegistryHive::HasKey(const std::string& path) const {
    return NormalisePath(path).empty() || FindKey(path) != nullptr;
}

bool RegistryHive::CreateKey(const std::string& path) {
    const std::string normal = NormalisePath(path);
    bool created = false;
    std::size_t end = 0;
    while (end < normal.size()) {
        end = normal.find('\\', end + 1);
        if (end == std::string::npos) end = normal.size();
        const std::string prefix = normal.substr(0, end);
        if (keys_.emplace(FoldAscii(prefix), Key{prefix, {}}).second) created = true;
    }
    return created;
}

const RegistryHive::Value* RegistryHive::FindValue(const std::string& path, const std::string& name) const {
    const Key* key = FindKey(path);
    if (!key) return nullptr;
    for (const Value& value : key->values)
        if (CompareNoCase(value.name, name) == 0) return &value;
    return nullptr;
}

bool RegistryHive::SetValue(const std::string& path, const std::string& name, uint32_t type, std::string data) {
    if (NormalisePath(path).empty()) {
        // Values of the root live in a key record with the empty path, which the file cannot
        // hold; the root takes no values, as callers never store any there.
        return false;
    }
    Key* key = FindKey(path);
    if (!key) return false;
    for (Value& value : key->values) {
        if (CompareNoCase(value.name, name) == 0) {
            value.type = type;
            value.data = std::move(data);
            return true;
        }
    }
    key->values.push_back(Value{name, type, std::move(data)});
    return true;
}

}  // namespace Platform::registry
