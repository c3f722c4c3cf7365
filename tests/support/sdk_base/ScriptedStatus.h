#pragma once
// The answer a fake is scripted with: a status by its name, or the raw code a test's table of
// cases gives (codes of other numberings included, such as a source's busy answer), so that the
// fakes take both as the tests write them.
#include <cstdint>
#include <type_traits>

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

template <class Answer>
constexpr SdkStatus ScriptedStatus(Answer answer) {
    if constexpr (std::is_same_v<Answer, SdkStatus>) {
        return answer;
    } else {
        static_assert(std::is_convertible_v<Answer, int32_t>, "a status, or an integer code");
        return FromCode(static_cast<int32_t>(answer));
    }
}

}  // namespace TethrixSdk
