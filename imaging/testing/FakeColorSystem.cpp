#include "imaging/testing/FakeColorSystem.h"

namespace PictavelCore::testing {

FakeColorSystem::FakeColorSystem() : previous_(platform::ColorSystem::Install(this)) {}

FakeColorSystem::~FakeColorSystem() { platform::ColorSystem::Install(previous_); }

}  // namespace PictavelCore::testing
