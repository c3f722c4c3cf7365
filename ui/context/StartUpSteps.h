#pragma once
// The start-up's steps as diagnostic text: how long each took. A start-up is timed while its
// StartUpSteps lives; outside one, a step done tells nothing.
#include <cstdint>

namespace TethrixUi {

class StartUpSteps {
public:
    // The first line gives the monotonic clock, so that a caller who started the program can
    // tell how long it took to get here.
    StartUpSteps();
    ~StartUpSteps();
    StartUpSteps(const StartUpSteps&) = delete;
    StartUpSteps& operator=(const StartUpSteps&) = delete;

private:
    friend void StartUpStepDone(const char* step);
    void Done(const char* step);

    uint64_t last_;
};

// Tells that `step` of the start-up being timed is done and how long it took.
void StartUpStepDone(const char* step);

}  // namespace TethrixUi
