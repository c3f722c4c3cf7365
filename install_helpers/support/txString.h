#pragma once
// The helper programs' byte string. Its length counts bytes; the positions and counts of its
// searches and substrings count characters of UTF-8 text, where a byte that does not start a
// well-formed sequence is a character of its own. For ASCII text both agree.
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace TethrixInstall {

class txString {
public:
    txString();
    explicit txString(const char* text);
    txString(const txString& other);
    txString(txString&& other) noexcept;
    virtual ~txString();

    txString& operator=(const char* text);
    txString& operator=(const txString& other);
    txString& operator=(txString&& other) noexcept;

    // The text; "" when there is no buffer or the length is 0.
    const char* GetText() const;
    // Frees the buffer.
    void Empty();
    void AssignText(const char* text);
    void AssignCopy(const txString& other);

    // A writable buffer of at least n + 1 bytes holding the current bytes; nullptr when no
    // memory is left (the string is unchanged then).
    char* GetBuffer(uint32_t n);
    // n = -1 (any negative n): the length becomes that of the NUL-terminated text in the buffer,
    // or the string is emptied when the buffer holds no NUL. Otherwise the length becomes n,
    // at most the capacity less one, so the NUL always lands inside the buffer.
    void ReleaseBuffer(int32_t n = -1);

    uint32_t GetLength() const { return length_; }
    uint32_t GetCapacity() const { return capacity_; }
    bool IsLocked() const { return locked_; }
    // The number of characters.
    int32_t CharacterCount() const;

    // The n-th character (clamped to the text); the character index of a pointer into the text.
    const char* PointerFromIndex(int32_t n) const;
    int32_t IndexFromPointer(const char* pointer) const;

    // Searches `text` from the character at *position: forward (direction 1) or backward (any
    // other direction; it serves one-character texts). Found: true and *position at the match.
    // Not found: false and -1. A position below 0 or past the end: false and 0.
    bool FindText(const char* text, int32_t* position, int direction) const;
    bool Find(const txString& other, int32_t* position) const;
    bool FindChar(char c, int32_t* position, int direction) const;
    bool ReverseFindChar(char c, int32_t* position) const;

    // `count` characters from the character at `start`: empty when start lies past the end,
    // cut at the end of the text.
    txString Mid(int32_t start, int32_t count) const;
    txString Left(int32_t count) const;

    // Appends in place and returns a copy of the result.
    txString Append(const txString& other);
    txString operator+(const txString& other) const;

    bool Equals(const txString& other) const;
    bool EqualsText(const char* text) const;

private:
    struct FreeDeleter {
        void operator()(char* p) const { std::free(p); }
    };

    txString(const char* bytes, uint32_t length);
    void Init();
    void AssignBytes(const char* bytes, uint64_t length);
    const char* End() const { return GetText() + length_; }
    txString Reversed() const;

    std::unique_ptr<char, FreeDeleter> buffer_;
    uint32_t length_ = 0;
    uint32_t capacity_ = 0;
    bool locked_ = false;
    char emptyText_[1] = {0};
};

// `text` followed by `string`.
txString PrependText(const char* text, const txString& string);

// Finds `token` from *position; the value is the text after it up to the next blank (or the
// end). True when the token was found; *position then lies at that blank (or the end).
bool ExtractTokenValue(const txString& searched, int32_t* position, const char* token, txString* value);

}  // namespace TethrixInstall
