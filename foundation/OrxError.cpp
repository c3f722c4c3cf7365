#include "foundation/OrxError.h"

#include <ctime>
#include <sstream>

#include "platform/Clock.h"
#include "platform/CriticalSection.h"

namespace {

// Guards the store of a built text; exists from first use until the process ends.
Platform::CriticalSection& TextLock() {
    static Platform::CriticalSection lock;
    return lock;
}

// The 24 characters that ctime gives before its newline ("Thu Jan  1 00:00:00 1970").
std::string CtimeText(int64_t seconds) {
    char buffer[64] = {};
    const time_t t = time_t(seconds);
    if (ctime_r(&t, buffer) == nullptr) return std::string();
    return std::string(buffer).substr(0, 24);
}

std::string SafeCopy(const char* text) { return text ? std::string(text) : std::string(); }

// The source file as the record shows it: its name without the folders it was built from,
// so no error carries the path of the machine that compiled the program.
std::string SourceFileName(const char* file) {
    const std::string path = SafeCopy(file);
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

OrxError::OrxError(const char* origin, int32_t code, const char* file, int32_t line)
    : origin_(SafeCopy(origin)),
      code_(code),
      line_(line),
      file_(SourceFileName(file)),
      created_(Platform::WallSeconds()) {}

OrxError::OrxError(const OrxError& other)
    : std::exception(other),
      origin_(other.origin_),
      code_(other.code_),
      line_(other.line_),
      file_(other.file_),
      created_(other.created_),
      text_(other.text_),
      textGiven_(other.textGiven_),
      subject_(other.subject_) {}

OrxError& OrxError::operator=(const OrxError& other) {
    if (this != &other) {
        origin_ = other.origin_;
        code_ = other.code_;
        line_ = other.line_;
        file_ = other.file_;
        created_ = other.created_;
        text_ = other.text_;
        textGiven_ = other.textGiven_;
        subject_ = other.subject_;
    }
    return *this;
}

const char* OrxError::what() const noexcept {
    try {
        return GetText();
    } catch (...) {
        return "OrxError";
    }
}

const char* OrxError::GetText() const {
    if (text_.empty()) {
        std::string built = BuildText();
        Platform::ScopedLock lock(TextLock());
        text_ = std::move(built);
    }
    return text_.c_str();
}

void OrxError::SetText(const char* text) {
    text_ = SafeCopy(text);
    textGiven_ = !text_.empty();
}

std::string OrxError::BuildText() const {
    std::ostringstream out;
    out << "OrxError - " << origin_ << ":" << code_ << ", " << file_ << " line " << line_ << "  "
        << CtimeText(created_);
    return out.str();
}
