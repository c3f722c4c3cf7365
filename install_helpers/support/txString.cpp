#include "install_helpers/support/txString.h"

#include <algorithm>
#include <cstring>

namespace TethrixInstall {

namespace {

bool IsContinuation(unsigned char b, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return b >= low && b <= high;
}

// Bytes of the character at `p`: a well-formed UTF-8 sequence, else one byte.
std::size_t CharBytes(const char* p, const char* end) {
    const auto at = [&](std::size_t i) { return p + i < end ? static_cast<unsigned char>(p[i]) : 0; };
    const unsigned char lead = at(0);
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return IsContinuation(at(1)) ? 2 : 1;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return IsContinuation(at(1), low, high) && IsContinuation(at(2)) ? 3 : 1;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return IsContinuation(at(1), low, high) && IsContinuation(at(2)) && IsContinuation(at(3)) ? 4 : 1;
    }
    return 1;
}

int32_t CountCharacters(const char* p, const char* end) {
    int32_t n = 0;
    for (; p < end; p += CharBytes(p, end)) ++n;
    return n;
}

// The first match of `needle` that starts on a character boundary at or after `from`.
const char* SearchForward(const char* from, const char* end, const char* needle) {
    const std::size_t n = std::strlen(needle);
    for (const char* p = from; p <= end; p += CharBytes(p, end)) {
        if (std::size_t(end - p) >= n && std::memcmp(p, needle, n) == 0) return p;
        if (p == end) break;
    }
    return nullptr;
}

}  // namespace

txString::txString() = default;

txString::txString(const char* text) { AssignText(text); }

txString::txString(const char* bytes, uint32_t length) { AssignBytes(bytes, length); }

txString::txString(const txString& other) { *this = other; }

txString::txString(txString&& other) noexcept
    : buffer_(std::move(other.buffer_)), length_(other.length_), capacity_(other.capacity_), locked_(other.locked_) {
    other.Init();
}

txString::~txString() = default;

txString& txString::operator=(const char* text) {
    if (text && text == buffer_.get()) return *this;
    Empty();
    AssignText(text);
    return *this;
}

txString& txString::operator=(const txString& other) {
    if (&other == this) return *this;
    Empty();
    AssignCopy(other);
    return *this;
}

txString& txString::operator=(txString&& other) noexcept {
    if (&other == this) return *this;
    buffer_ = std::move(other.buffer_);
    length_ = other.length_;
    capacity_ = other.capacity_;
    locked_ = other.locked_;
    other.Init();
    return *this;
}

const char* txString::GetText() const { return buffer_ && length_ > 0 ? buffer_.get() : emptyText_; }

void txString::Init() {
    buffer_.reset();
    length_ = 0;
    capacity_ = 0;
    locked_ = false;
}

void txString::Empty() { Init(); }

void txString::AssignBytes(const char* bytes, uint64_t length) {
    Init();
    if (length >= UINT32_MAX) return;
    char* fresh = static_cast<char*>(std::malloc(std::size_t(length) + 1));
    if (!fresh) return;
    if (length) std::memcpy(fresh, bytes, std::size_t(length));
    fresh[length] = 0;
    buffer_.reset(fresh);
    length_ = uint32_t(length);
    capacity_ = uint32_t(length) + 1;
}

void txString::AssignText(const char* text) { AssignBytes(text ? text : "", text ? std::strlen(text) : 0); }

void txString::AssignCopy(const txString& other) {
    // Copies through a temporary, so that assigning a string its own bytes works.
    txString copy(other.GetText(), other.length_);
    *this = std::move(copy);
}

char* txString::GetBuffer(uint32_t n) {
    if (buffer_ && n < capacity_) {
        locked_ = true;
        return buffer_.get();
    }
    if (n >= UINT32_MAX - 1) return nullptr;
    char* fresh = static_cast<char*>(std::calloc(std::size_t(n) + 1, 1));
    if (!fresh) return nullptr;
    if (buffer_) std::memcpy(fresh, buffer_.get(), capacity_);  // capacity_ <= n here
    buffer_.reset(fresh);
    capacity_ = n + 1;
    locked_ = true;
    return fresh;
}

void txString::ReleaseBuffer(int32_t n) {
    locked_ = false;
    if (!buffer_) {
        length_ = 0;
        return;
    }
    if (n < 0) {
        const std::size_t text = strnlen(buffer_.get(), capacity_);
        if (text >= capacity_) {
            Empty();
            return;
        }
        length_ = uint32_t(text);
    } else {
        length_ = std::min(uint32_t(n), capacity_ - 1);
    }
    buffer_.get()[length_] = 0;
}

int32_t txString::CharacterCount() const { return CountCharacters(GetText(), End()); }

const char* txString::PointerFromIndex(int32_t n) const {
    const char* p = GetText();
    const char* end = End();
    for (int32_t i = 0; i < n && p < end; ++i) p += CharBytes(p, end);
    return p;
}

int32_t txString::IndexFromPointer(const char* pointer) const {
    const char* start = GetText();
    const char* end = End();
    if (pointer < start || pointer > end) return -1;
    return CountCharacters(start, pointer);
}

txString txString::Reversed() const {
    std::unique_ptr<char[]> bytes(new char[length_ + 1]);
    const char* p = GetText();
    const char* end = End();
    char* out = bytes.get() + length_;
    while (p < end) {
        const std::size_t n = CharBytes(p, end);
        out -= n;
        std::memcpy(out, p, n);
        p += n;
    }
    return txString(bytes.get(), length_);
}

bool txString::FindText(const char* text, int32_t* position, int direction) const {
    const int32_t count = CharacterCount();
    if (*position < 0 || *position > count) {
        *position = 0;
        return false;
    }
    const char* needle = text ? text : "";
    if (direction == 1) {
        const char* hit = SearchForward(PointerFromIndex(*position), End(), needle);
        *position = hit ? IndexFromPointer(hit) : -1;
        return hit != nullptr;
    }
    // Backward: the first match in the reversed text from the mirrored position. A position at
    // the end mirrors to before the start, which searches from the last character.
    const txString reversed = Reversed();
    const int32_t mirrored = std::max(count - *position - 1, 0);
    const char* hit = SearchForward(reversed.PointerFromIndex(mirrored), reversed.End(), needle);
    *position = hit ? count - reversed.IndexFromPointer(hit) - 1 : -1;
    return hit != nullptr;
}

bool txString::Find(const txString& other, int32_t* position) const { return FindText(other.GetText(), position, 1); }

bool txString::FindChar(char c, int32_t* position, int direction) const {
    const char text[2] = {c, 0};
    return FindText(text, position, direction);
}

bool txString::ReverseFindChar(char c, int32_t* position) const { return FindChar(c, position, -1); }

txString txString::Mid(int32_t start, int32_t count) const {
    const int32_t chars = CharacterCount();
    if (start < 0 || count < 0 || chars < start) return txString();
    if (int64_t(start) + count > chars) count = chars - start;
    const char* from = PointerFromIndex(start);
    const char* to = PointerFromIndex(start + count);
    return txString(from, uint32_t(to - from));
}

txString txString::Left(int32_t count) const { return Mid(0, count); }

txString txString::Append(const txString& other) {
    const uint64_t total = uint64_t(length_) + other.length_;
    if (total >= UINT32_MAX) return *this;
    char* fresh = static_cast<char*>(std::malloc(std::size_t(total) + 1));
    if (!fresh) return *this;
    std::memcpy(fresh, GetText(), length_);
    std::memcpy(fresh + length_, other.GetText(), other.length_);
    fresh[total] = 0;
    buffer_.reset(fresh);
    length_ = uint32_t(total);
    capacity_ = uint32_t(total) + 1;
    return *this;
}

txString txString::operator+(const txString& other) const {
    txString result(*this);
    result.Append(other);
    return result;
}

bool txString::Equals(const txString& other) const { return std::strcmp(GetText(), other.GetText()) == 0; }

bool txString::EqualsText(const char* text) const { return std::strcmp(GetText(), text ? text : "") == 0; }

txString PrependText(const char* text, const txString& string) {
    txString result(text);
    result.Append(string);
    return result;
}

bool ExtractTokenValue(const txString& searched, int32_t* position, const char* token, txString* value) {
    value->Empty();
    int32_t match = *position;
    if (!searched.FindText(token, &match, 1)) return false;
    int32_t blank = match;
    if (!searched.FindText(" ", &blank, 1)) blank = searched.CharacterCount();
    const int32_t tokenChars = txString(token).CharacterCount();
    *value = searched.Mid(match + tokenChars, blank - match - tokenChars);
    *position = blank;
    return true;
}

}  // namespace TethrixInstall
