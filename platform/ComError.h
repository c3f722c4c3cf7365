#pragma once
// An error carrying an HRESULT, thrown by code that reports system failures as exceptions.
#include <cstdint>
#include <exception>
#include <string>

namespace Platform {

class ComError : public std::exception {
public:
    explicit ComError(int32_t hresult) : hresult_(hresult) {}
    int32_t Error() const { return hresult_; }
    // The system's text for the code (ending in "\r\n"), or "Unknown error 0x%08X".
    std::string ErrorMessage() const;
    const char* what() const noexcept override { return "ComError"; }

private:
    int32_t hresult_;
};

}  // namespace Platform
