#include "ui/context/StartUpSteps.h"

#include <string>

#include "platform/Clock.h"
#include "platform/DebugOutput.h"

namespace TethrixUi {

namespace {

StartUpSteps*& TimedStartUp() {
    static StartUpSteps* steps = nullptr;
    return steps;
}

}  // namespace

StartUpSteps::StartUpSteps() : last_(Platform::NowMs()) {
    Platform::OutputDebugString("start-up: begins at " + std::to_string(last_) + " ms");
    TimedStartUp() = this;
}

StartUpSteps::~StartUpSteps() { TimedStartUp() = nullptr; }

void StartUpSteps::Done(const char* step) {
    const uint64_t now = Platform::NowMs();
    Platform::OutputDebugString(std::string("start-up: ") + step + " " + std::to_string(now - last_) + " ms");
    last_ = now;
}

void StartUpStepDone(const char* step) {
    if (TimedStartUp() != nullptr) TimedStartUp()->Done(step);
}

}  // namespace TethrixUi
