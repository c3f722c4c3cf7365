#pragma once
// The counting handle through which every OrxError is thrown and caught.
#include <cstdint>
#include <string>

#include "foundation/OrxError.h"

class OrxErrp {
public:
    OrxErrp(OrxError* error = nullptr);  // NOLINT: a raw error converts, as the throw sites expect
    OrxErrp(const OrxErrp& other);
    OrxErrp(OrxErrp&& other) noexcept;
    OrxErrp& operator=(const OrxErrp& other);
    ~OrxErrp();

    OrxError* Get() const { return error_; }
    OrxError* operator->() const { return error_; }
    OrxError& operator*() const { return *error_; }
    explicit operator bool() const { return error_ != nullptr; }

private:
    void Drop();

    OrxError* error_;
};

// Throws a new OrxError inside an OrxErrp, with the caller's source file and line
// (the built-ins are evaluated at the call site).
[[noreturn]] void ThrowOrxError(const char* origin, int32_t code, const char* file = __builtin_FILE(),
                                int32_t line = __builtin_LINE());

// As ThrowOrxError, with `text` as the error's text (OrxError::SetText): the thrower's own
// words on what went wrong.
[[noreturn]] void ThrowOrxErrorWithText(const char* origin, int32_t code, const std::string& text,
                                        const char* file = __builtin_FILE(), int32_t line = __builtin_LINE());
