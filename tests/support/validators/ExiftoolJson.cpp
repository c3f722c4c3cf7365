#include "tests/support/validators/ExiftoolJson.h"

#include <cctype>
#include <cstdlib>

namespace testsupport {
namespace {

// A cursor over the text; every Read* answers false on malformed input.
class Reader {
public:
    explicit Reader(const std::string& text) : s_(text) {}

    void SkipSpace() {
        while (at_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[at_]))) ++at_;
    }
    bool Take(char c) {
        SkipSpace();
        if (at_ < s_.size() && s_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool Peek(char c) {
        SkipSpace();
        return at_ < s_.size() && s_[at_] == c;
    }
    bool ReadString(std::string& out) {
        if (!Take('"')) return false;
        out.clear();
        while (at_ < s_.size()) {
            const char c = s_[at_++];
            if (c == '"') return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= s_.size()) return false;
            const char e = s_[at_++];
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    if (at_ + 4 > s_.size()) return false;
                    const long code = std::strtol(s_.substr(at_, 4).c_str(), nullptr, 16);
                    at_ += 4;
                    if (code < 0x80)
                        out += char(code);
                    else if (code < 0x800) {
                        out += char(0xC0 | (code >> 6));
                        out += char(0x80 | (code & 0x3F));
                    } else {
                        out += char(0xE0 | (code >> 12));
                        out += char(0x80 | ((code >> 6) & 0x3F));
                        out += char(0x80 | (code & 0x3F));
                    }
                    break;
                }
                default:
                    out += e;
                    break;
            }
        }
        return false;
    }
    // A scalar: string, number, true, false or null.
    bool ReadScalar(std::string& out, bool& isNumber) {
        SkipSpace();
        isNumber = false;
        if (Peek('"')) return ReadString(out);
        const size_t start = at_;
        while (at_ < s_.size() && !std::isspace(static_cast<unsigned char>(s_[at_])) && s_[at_] != ',' &&
               s_[at_] != '}' && s_[at_] != ']')
            ++at_;
        out = s_.substr(start, at_ - start);
        isNumber = !out.empty() && (std::isdigit(static_cast<unsigned char>(out[0])) || out[0] == '-');
        return !out.empty();
    }
    // Skips any value, nested ones included.
    bool SkipValue() {
        SkipSpace();
        if (Take('{')) {
            if (Take('}')) return true;
            do {
                std::string key;
                if (!ReadString(key) || !Take(':') || !SkipValue()) return false;
            } while (Take(','));
            return Take('}');
        }
        if (Take('[')) {
            if (Take(']')) return true;
            do {
                if (!SkipValue()) return false;
            } while (Take(','));
            return Take(']');
        }
        std::string ignored;
        bool number = false;
        return ReadScalar(ignored, number);
    }

private:
    const std::string& s_;
    size_t at_ = 0;
};

bool ReadTagValue(Reader& r, ExiftoolTag& tag) {
    if (!r.Peek('{')) {
        if (r.Peek('[')) return r.SkipValue();
        return r.ReadScalar(tag.value, tag.isNumber);
    }
    r.Take('{');
    if (r.Take('}')) return true;
    do {
        std::string key;
        if (!r.ReadString(key) || !r.Take(':')) return false;
        if (key == "id" || key == "val") {
            if (r.Peek('[') || r.Peek('{')) {
                if (!r.SkipValue()) return false;
                continue;
            }
            std::string text;
            bool number = false;
            if (!r.ReadScalar(text, number)) return false;
            if (key == "id")
                tag.id = number ? std::strtol(text.c_str(), nullptr, 10) : -1;
            else {
                tag.value = text;
                tag.isNumber = number;
            }
        } else if (!r.SkipValue()) {
            return false;
        }
    } while (r.Take(','));
    return r.Take('}');
}

}  // namespace

std::vector<ExiftoolTag> ExiftoolJson::Parse(const std::string& json) {
    std::vector<ExiftoolTag> tags;
    Reader r(json);
    if (!r.Take('[') || !r.Take('{')) return {};
    if (r.Take('}')) return tags;
    do {
        std::string key;
        if (!r.ReadString(key) || !r.Take(':')) return {};
        ExiftoolTag tag;
        const size_t colon = key.find(':');
        tag.group = colon == std::string::npos ? "" : key.substr(0, colon);
        tag.name = colon == std::string::npos ? key : key.substr(colon + 1);
        if (!ReadTagValue(r, tag)) return {};
        tags.push_back(tag);
    } while (r.Take(','));
    return tags;
}

const ExiftoolTag* ExiftoolJson::Find(const std::vector<ExiftoolTag>& tags, const std::string& group, long id) {
    for (const auto& t : tags)
        if (t.group == group && t.id == id) return &t;
    return nullptr;
}

const ExiftoolTag* ExiftoolJson::FindByName(const std::vector<ExiftoolTag>& tags, const std::string& groupAndName) {
    for (const auto& t : tags)
        if (t.group + ":" + t.name == groupAndName) return &t;
    return nullptr;
}

}  // namespace testsupport
