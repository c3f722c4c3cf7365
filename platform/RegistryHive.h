#pragma once
// One registry hive in memory, and its file form.
//
// A hive is a set of keys, each named by its path below the hive's root ("Software\Talvo"),
// each holding typed values. Key paths and value names compare without regard to ASCII case
// and keep the case they were created with. The file is a header (magic, body size, CRC-32 of
// the body) and the body; a file that fails any check reads as an empty hive, so a damaged or
// truncated hive gives absent values, never wrong ones.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::registry {

class RegistryHive {
public:
    struct Value {
        std::string name;  // as created; "" is the key's default value
        uint32_t type = 0;
        std::string data;  // the bytes as stored
    };
    struct Key {
        std::string path;  // as created, components joined by '\'
        std::vector<Value> values;
    };

    // The largest file we read or write, and the largest single value.
    static constexpr uint64_t kMaxFileBytes = 64ull << 20;
    static constexpr uint32_t kMaxValueBytes = 1u << 20;

    // A path with empty components dropped ("a\\b\" -> "a\b").
    static std::string NormalisePath(std::string_view path);
    // "parent\child" with either part possibly empty.
    static std::string JoinPath(const std::string& parent, std::string_view child);

    // The hive in `bytes`, or nothing when they are not a well-formed hive.
    static std::optional<RegistryHive> Parse(std::string_view bytes);
    std::string Serialise() const;

    // The empty path is the root, which always exists.
    bool HasKey(const std::string& path) const;
    // Creates the key and every missing parent; true when anything was created.
    bool CreateKey(const std::string& path);
    const Value* FindValue(const std::string& path, const std::string& name) const;
    // False when the key does not exist.
    bool SetValue(const std::string& path, const std::string& name, uint32_t type, std::string data);
    std::size_t KeyCount() const { return keys_.size(); }
    // Calls `visit` for every key (type ~0u, empty name and data) and then for each of its values.
    template <class Visit>
    void ForEachValue(Visit visit) const {
        for (const auto& [folded, key] : keys_) {
            visit(key.path, std::string(), ~0u, std::string());
            for (const Value& value : key.values) visit(key.path, value.name, value.type, value.data);
        }
    }

private:
    Key* FindKey(const std::string& path);
    const Key* FindKey(const std::string& path) const;

    std::map<std::string, Key> keys_;  // by folded path; the root is implicit
};

}  // namespace Platform::registry
