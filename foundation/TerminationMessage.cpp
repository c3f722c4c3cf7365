#include "foundation/TerminationMessage.h"

#include "foundation/Thread.h"

namespace PictavelCore {

TerminationMessage::TerminationMessage(OrxRef<Thread> thread) : thread_(std::move(thread)) {}

TerminationMessage::~TerminationMessage() = default;

int32_t TerminationMessage::Process() {
    if (thread_) thread_->RequestStop();
    return 0;
}

}  // namespace PictavelCore
