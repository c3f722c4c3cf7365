#pragma once
// The record that every running instance of the program shares: an 8-byte file mapped into
// each process, {int32 instance counter (-1 when no instance runs), uint32 token (the process
// id whose main dialog is published, or 0)}. Changed only through atomic operations.
//
// Each process keeps a shared lock on the file while it has the record open, so the first
// process to open it after the last one went (however it went) finds no lock and starts a
// fresh record: a crashed instance leaves nothing stale behind.
#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform {

class SharedInstanceRecord {
public:
    // The record in $XDG_RUNTIME_DIR/tethrix/, else <temporary folder>/tethrix-<uid>/.
    SharedInstanceRecord();
    // The record in `folder` (created with mode 0700 when missing).
    explicit SharedInstanceRecord(std::string folder);
    ~SharedInstanceRecord();
    SharedInstanceRecord(const SharedInstanceRecord&) = delete;
    SharedInstanceRecord& operator=(const SharedInstanceRecord&) = delete;

    static std::string DefaultFolder();

    // Maps the record; false when the folder or the file cannot be used. Calls after a
    // successful one do nothing.
    bool Open();
    bool IsOpen() const { return record_ != nullptr; }
    // Unmaps the record and drops the shared lock.
    void Close();

    // Each answers the value after the change (the counter) or before it (the token); 0 and
    // nothing changes while the record is not open.
    int32_t IncrementCounter();
    int32_t DecrementCounter();
    int32_t ReadCounter() const;
    uint32_t ExchangeToken(uint32_t token);
    uint32_t ReadToken() const;

    const std::string& Folder() const { return folder_; }

private:
    struct Words {
        int32_t counter;
        uint32_t token;
    };
    static_assert(sizeof(Words) == 8, "the record is two 32-bit words");
    static_assert(offsetof(Words, counter) == 0 && offsetof(Words, token) == 4);

    std::string folder_;
    int fd_ = -1;
    Words* record_ = nullptr;
};

}  // namespace Platform
