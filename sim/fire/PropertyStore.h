#pragma once
// The simulated camera's properties, by id and by key.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/firegen/PropertySpec.h"

namespace simfire {

constexpr uint32_t kCodeNotFound = 0x70000;
constexpr uint32_t kCodePastEnd = 0x120000;
constexpr uint32_t kCodeRefused = 0x220000;
constexpr uint32_t kCodeBusy = 0x50000;

class PropertyStore {
public:
    explicit PropertyStore(std::vector<firegen::PropertySpec> properties = {});

    // 0 and the value, or 0x70000 for an unknown id.
    uint32_t Get(uint32_t id, std::vector<uint8_t>* value) const;
    // 0x220000 for a read-only property; fixed-size kinds keep their size (padded or cut).
    uint32_t Set(uint32_t id, const std::vector<uint8_t>& value);

    bool Has(const std::string& key) const;
    // A numeric property (1 or 4 bytes, big-endian); 0 when absent.
    uint32_t Number(const std::string& key) const;
    void SetNumber(const std::string& key, uint32_t value);
    // A text property without its NUL; empty when absent.
    std::string Text(const std::string& key) const;

    // The 4-byte property `key` becomes a clock: read, it gives the value last set (or the
    // first one) plus the whole seconds of the platform clock since then.
    void RunClock(const std::string& key);

    const std::vector<firegen::PropertySpec>& All() const { return properties_; }
    // All of them as they read now (a running clock at its present value).
    std::vector<firegen::PropertySpec> Current() const;

private:
    const firegen::PropertySpec* Find(uint32_t id) const;
    firegen::PropertySpec* FindKey(const std::string& key);
    const firegen::PropertySpec* FindKey(const std::string& key) const;

    uint32_t ClockValue() const;

    std::vector<firegen::PropertySpec> properties_;
    uint32_t clockId_ = 0;  // 0: no running clock
    uint64_t clockSetMs_ = 0;
};

}  // namespace simfire
