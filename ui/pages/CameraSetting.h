#pragma once
// Where a camera saves its pictures, as the program sets it of its own accord: when a page starts,
// a camera is chosen, a Save Images mode is chosen or the camera is left. A camera that refuses
// the setting is asked once more at once; a refusal the second try mended costs no picture and
// only goes to the debug output. A refusal that stays is for the caller to tell and to show.
#include <cstdint>
#include <functional>
#include <string>

namespace TethrixUi {

// Runs `apply`, twice at most. Answers 0 when the setting took, else the code of the refusal
// that stayed (-1 for an error not of the program's own type).
int32_t ApplyCameraSetting(const char* where, const std::function<void()>& apply);

// The words that the camera did not take the Save Images mode `wanted` and goes on with `kept`,
// which the program shows from now on; `known` false: the camera could not tell what it does,
// which is then not claimed.
std::string SaveModeRefusedText(const std::string& camera, int32_t wanted, int32_t kept, bool known = true);
void TellSaveModeRefused(const std::string& camera, int32_t wanted, int32_t kept);

// The words that the camera saves its pictures elsewhere than it was set to, and Save Images
// shows `shown`, where they go, from now on.
std::string SaveModeTakenUpText(const std::string& camera, int32_t shown);

// The camera left could not be set back to save its pictures to its card.
void TellNotBackToCard(const std::string& camera);

// The camera's set-up failed part of the way for another cause than a refused setting.
void TellSetUpFailed(const std::string& camera);

}  // namespace TethrixUi
