#include "foundation/OrxErrp.h"

OrxErrp::OrxErrp(OrxError* error) : error_(error) {
    if (error_) error_->AddHandle();
}

OrxErrp::OrxErrp(const OrxErrp& other) : OrxErrp(other.error_) {}

OrxErrp::OrxErrp(OrxErrp&& other) noexcept : error_(other.error_) { other.error_ = nullptr; }

OrxErrp& OrxErrp::operator=(const OrxErrp& other) {
    if (other.error_ == error_) return *this;
    OrxError* incoming = other.error_;
    // Raised first, so dropping the old error can never free the one about to be held.
    if (incoming) incoming->AddHandle();
    Drop();
    error_ = incoming;
    return *this;
}

OrxErrp::~OrxErrp() { Drop(); }

void OrxErrp::Drop() {
    OrxError* old = error_;
    error_ = nullptr;
    if (old && old->DropHandle()) delete old;
}

void ThrowOrxError(const char* origin, int32_t code, const char* file, int32_t line) {
    throw OrxErrp(new OrxError(origin, code, file, line));
}

void ThrowOrxErrorWithText(const char* origin, int32_t code, const std::string& text, const char* file, int32_t line) {
    OrxErrp error(new OrxError(origin, code, file, line));
    error->SetText(text.c_str());
    throw error;
}
