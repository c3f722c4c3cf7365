#include "sim/fire/PropertyStore.h"

#include <algorithm>

#include "platform/Clock.h"

namespace simfire {
namespace {

uint32_t FixedSize(uint32_t kind) {
    if (kind == 1) return 1;
    if (kind == 2 || kind == 4 || kind == 6) return 4;
    return 0;
}

}  // namespace

PropertyStore::PropertyStore(std::vector<firegen::PropertySpec> properties) : properties_(std::move(properties)) {}

const firegen::PropertySpec* PropertyStore::Find(uint32_t id) const {
    auto it = std::find_if(properties_.begin(), properties_.end(), [&](const auto& p) { return p.id == id; });
    return it == properties_.end() ? nullptr : &*it;
}

firegen::PropertySpec* PropertyStore::FindKey(const std::string& key) {
    auto it = std::find_if(properties_.begin(), properties_.end(), [&](const auto& p) { return p.key == key; });
    return it == properties_.end() ? nullptr : &*it;
}

const firegen::PropertySpec* PropertyStore::FindKey(const std::string& key) const {
    return const_cast<PropertyStore*>(this)->FindKey(key);
}

void PropertyStore::RunClock(const std::string& key) {
    const firegen::PropertySpec* p = FindKey(key);
    if (!p || FixedSize(p->kind) != 4) return;
    clockId_ = p->id;
    clockSetMs_ = Platform::NowMs();
}

uint32_t PropertyStore::ClockValue() const {
    const firegen::PropertySpec* p = Find(clockId_);
    uint32_t base = 0;
    for (size_t i = 0; i < p->value.size() && i < 4; ++i) base = (base << 8) | p->value[i];
    return base + uint32_t((Platform::NowMs() - clockSetMs_) / 1000);
}

std::vector<firegen::PropertySpec> PropertyStore::Current() const {
    std::vector<firegen::PropertySpec> current = properties_;
    for (firegen::PropertySpec& p : current) {
        if (clockId_ != 0 && p.id == clockId_) p.value = firegen::BigEndianValue(ClockValue());
    }
    return current;
}

uint32_t PropertyStore::Get(uint32_t id, std::vector<uint8_t>* value) const {
    const firegen::PropertySpec* p = Find(id);
    if (!p) return kCodeNotFound;
    if (value) *value = clockId_ != 0 && id == clockId_ ? firegen::BigEndianValue(ClockValue()) : p->value;
    return 0;
}

uint32_t PropertyStore::Set(uint32_t id, const std::vector<uint8_t>& value) {
    firegen::PropertySpec* p = const_cast<firegen::PropertySpec*>(Find(id));
    if (!p) return kCodeNotFound;
    if (!(p->access & firegen::kAccessWritable)) return kCodeRefused;
    p->value = value;
    if (const uint32_t size = FixedSize(p->kind)) p->value.resize(size, 0);
    if (id == clockId_) clockSetMs_ = Platform::NowMs();
    return 0;
}

bool PropertyStore::Has(const std::string& key) const { return FindKey(key) != nullptr; }

uint32_t PropertyStore::Number(const std::string& key) const {
    const firegen::PropertySpec* p = FindKey(key);
    if (!p) return 0;
    uint32_t v = 0;
    for (size_t i = 0; i < p->value.size() && i < 4; ++i) v = (v << 8) | p->value[i];
    return v;
}

void PropertyStore::SetNumber(const std::string& key, uint32_t value) {
    firegen::PropertySpec* p = FindKey(key);
    if (!p) return;
    p->value = p->kind == 1 ? std::vector<uint8_t>{uint8_t(value)} : firegen::BigEndianValue(value);
}

std::string PropertyStore::Text(const std::string& key) const {
    const firegen::PropertySpec* p = FindKey(key);
    if (!p) return {};
    std::string t(p->value.begin(), p->value.end());
    return t.substr(0, t.find('\0'));
}

}  // namespace simfire
