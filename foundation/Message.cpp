#include "foundation/Message.h"

#include "foundation/Thread.h"
#include "platform/Threads.h"

namespace PictavelCore {

int32_t Message::PostTo(OrxRef<Thread> target) {
    if (!target) {
        delete this;
        return kThreadError;
    }
    sender_ = Platform::CurrentThreadId();
    target_ = target->GetThreadId();
    return target->Post(this);
}

}  // namespace PictavelCore
