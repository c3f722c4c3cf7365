#include "tools/firegen/PropertySpec.h"

namespace firegen {

std::vector<uint8_t> BigEndianValue(uint32_t value) {
    return {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

std::vector<uint8_t> TextValue(const std::string& text) {
    std::vector<uint8_t> v(text.begin(), text.end());
    v.push_back(0);
    return v;
}

std::vector<PropertySpec> TypicalProperties() {
    auto number = [](std::string key, uint32_t id, uint32_t value, uint32_t access = kAccessWritable | kAccessVisible) {
        PropertySpec p;
        p.key = key;
        p.label = key;
        p.id = id;
        p.kind = 4;
        p.access = access;
        p.value = BigEndianValue(value);
        return p;
    };
    std::vector<PropertySpec> props;
    // The two flags the camera source reads as single bytes.
    auto flag = [&](std::string key, uint32_t id) {
        PropertySpec p = number(std::move(key), id, 0, kAccessVisible);
        p.kind = 1;
        p.value = {0};
        return p;
    };
    props.push_back(flag("storageFull", 1));
    props.push_back(number("storageImagesRemaining", 2, 250, kAccessVisible));
    props.push_back(number("storageRemaining", 3, 100000000, kAccessVisible));
    props.push_back(number("storageCardsPresent", 4, 1, kAccessVisible));
    props.push_back(flag("asyncCommandBusy", 5));
    props.push_back(number("asyncCommandProgress", 6, 0, kAccessVisible));
    props.push_back(number("asyncCommandError", 7, 0, kAccessVisible));
    PropertySpec save = number("saveEnable", 8, 1);
    save.kind = 1;
    save.value = {1};
    props.push_back(save);
    PropertySpec card = number("storageCard", 9, 0);
    card.kind = 6;
    card.items = {"CARD0", "CARD1"};
    card.first = 2;
    card.tip = "Card that receives new images";
    props.push_back(card);
    PropertySpec folder = number("storageFolderName", 10, 0);
    folder.kind = 3;
    folder.value = TextValue("DCIM\\100");
    props.push_back(folder);
    props.push_back(number("maxMemoryImages", 11, 20, kAccessVisible));
    props.push_back(number("clockSec", 12, 0));
    return props;
}

}  // namespace firegen
