#pragma once
// Stops the worker that runs it, after the current message. It keeps the Thread alive
// until the worker has deleted it.
#include "foundation/Message.h"
#include "foundation/OrxRef.h"

namespace PictavelCore {

class TerminationMessage : public Message {
public:
    explicit TerminationMessage(OrxRef<Thread> thread);
    ~TerminationMessage() override;

    int32_t Process() override;

private:
    OrxRef<Thread> thread_;
};

}  // namespace PictavelCore
