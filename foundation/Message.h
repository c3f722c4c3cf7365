#pragma once
// A unit of work for a worker Thread. Allocated with new by its poster; once posted it
// belongs to the worker, which runs Process and deletes it.
#include <cstdint>

#include "foundation/OrxRef.h"

namespace PictavelCore {

class Thread;

class Message {
public:
    Message() = default;
    virtual ~Message() = default;
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    // Runs on the worker. A nonzero result ends the worker's loop with that value.
    virtual int32_t Process() = 0;

    // Stamps the calling thread as sender and `target`'s worker as target, then posts
    // the message to it. On success the worker owns the message; on failure (2400) it
    // has been deleted already.
    int32_t PostTo(OrxRef<Thread> target);

    uint32_t GetSender() const { return sender_; }
    // 0 means the Thread it is posted to.
    uint32_t GetTarget() const { return target_; }
    void SetTarget(uint32_t threadId) { target_ = threadId; }

private:
    uint32_t sender_ = 0;
    uint32_t target_ = 0;
};

}  // namespace PictavelCore
