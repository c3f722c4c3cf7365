#pragma once
// The main dialog's placement, stored as ten integers in a profile section. A placement saved
// while minimised comes back shown normally; one whose normal rectangle misses the primary
// screen, or an absent one (all zeros), is not applied.
#include <cstddef>
#include <cstdint>
#include <string>

class QWidget;

namespace TethrixUi {

struct WindowPlacementRecord {
    uint32_t length;
    uint32_t flags;
    uint32_t showCmd;
    int32_t minX, minY;
    int32_t maxX, maxY;
    int32_t left, top, right, bottom;
};
static_assert(sizeof(WindowPlacementRecord) == 44);
static_assert(offsetof(WindowPlacementRecord, showCmd) == 8 && offsetof(WindowPlacementRecord, minX) == 12 &&
              offsetof(WindowPlacementRecord, maxX) == 20 && offsetof(WindowPlacementRecord, left) == 28);

constexpr uint32_t kShowNormal = 1;
constexpr uint32_t kShowMinimized = 2;
constexpr uint32_t kShowMaximized = 3;

class CWindowPlacement {
public:
    CWindowPlacement();

    // Loads the section and applies it when its normal rectangle meets the primary screen.
    bool Restore(const std::string& section, QWidget& window);
    void Load(const std::string& section);
    void Save(const std::string& section, const QWidget& window);
    void Store(const std::string& section) const;

    // The part of the normal rectangle on a screen of `width` x `height`; false when none.
    bool MeetsScreen(int32_t width, int32_t height) const;
    // The placement of `window` as it is now.
    void TakeFrom(const QWidget& window);
    void ApplyTo(QWidget& window) const;

    WindowPlacementRecord record;
};

}  // namespace TethrixUi
