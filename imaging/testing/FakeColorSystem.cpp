#include "imaging/testing/FakeColorSystem.h"

namespace PictavelCore::testing {

FakeColorSystem::FakeColorSystem() : previous_(Platform::ColorSystem::Install(this)) {}

FakeColorSystem::~FakeColorSystem() { Platform::ColorSystem::Install(previous_); }

}  // namespace PictavelCore::testing
