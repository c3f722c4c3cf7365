#pragma once
// The exception of the program's own code. Created with new and handled through OrxErrp.
#include <cstdint>
#include <exception>
#include <string>

class OrxError : public std::exception {
public:
    OrxError(const char* origin, int32_t code, const char* file, int32_t line);
    // Copies every field but the handle count, which starts at 0.
    OrxError(const OrxError& other);
    OrxError& operator=(const OrxError& other);
    ~OrxError() override = default;

    const char* what() const noexcept override;
    // The display text, built on first request unless SetText gave one.
    virtual const char* GetText() const;

    int32_t GetCode() const { return code_; }
    const std::string& GetOrigin() const { return origin_; }
    const std::string& GetFile() const { return file_; }
    int32_t GetLine() const { return line_; }
    int64_t GetCreated() const { return created_; }
    // A non-empty text replaces the built one; an empty text lets the next GetText build it again.
    void SetText(const char* text);
    // True while a text given with SetText stands in place of the built one: the thrower's
    // own words on what went wrong, worth showing beside the code.
    bool HasGivenText() const { return textGiven_; }
    // The name of what the error befell (a picture on the camera), empty when it befell nothing
    // of its own: the photographer's message names it.
    const std::string& GetSubject() const { return subject_; }
    void SetSubject(const std::string& subject) { subject_ = subject; }

    // Handle count, changed only by OrxErrp (an error belongs to one thread at a time).
    int32_t GetCount() const { return count_; }
    void AddHandle() { ++count_; }
    // Returns true when the last handle let go.
    bool DropHandle() { return --count_ == 0; }

private:
    std::string BuildText() const;

    std::string origin_;
    int32_t code_;
    int32_t line_;
    std::string file_;
    int64_t created_;
    mutable std::string text_;
    bool textGiven_ = false;
    std::string subject_;
    int32_t count_ = 0;
};
