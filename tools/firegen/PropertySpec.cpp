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
    // Kinds as the camera model reads them: 1 on/off, 2 a number within [first, second],
    // 3 text, 4 a choice from the list texts (first: the highest index).
    auto number = [](std::string key, uint32_t id, uint32_t value, uint32_t access = kAccessWritable | kAccessVisible,
                     uint32_t maximum = 0x7FFFFFFF) {
        PropertySpec p;
        p.key = key;
        p.label = key;
        p.id = id;
        p.kind = 2;
        p.access = access;
        p.first = 0;
        p.second = maximum;
        p.value = BigEndianValue(value);
        return p;
    };
    std::vector<PropertySpec> props;
    // The two flags the camera source reads as single bytes.
    auto flag = [&](std::string key, uint32_t id) {
        PropertySpec p = number(std::move(key), id, 0, kAccessVisible);
        p.kind = 1;
        p.first = 0;
        p.second = 0;
        p.value = {0};
        return p;
    };
    props.push_back(flag("storageFull", 1));
    props.push_back(number("storageImagesRemaining", 2, 250, kAccessVisible));
    props.push_back(number("storageRemaining", 3, 100000000, kAccessVisible));
    props.push_back(number("storageCardsPresent", 4, 1, kAccessVisible, 3));
    props.push_back(flag("asyncCommandBusy", 5));
    props.push_back(number("asyncCommandProgress", 6, 0, kAccessVisible, 100));
    props.push_back(number("asyncCommandError", 7, 0, kAccessVisible));
    PropertySpec save = flag("saveEnable", 8);
    save.access = kAccessWritable | kAccessVisible;
    save.value = {1};
    props.push_back(save);
    PropertySpec card = number("storageCard", 9, 0);
    card.kind = 4;
    card.items = {"CARD0", "CARD1"};
    card.first = 1;
    card.second = 0;  // the writer puts the offset of the first list text here
    card.tip = "Card that receives new images";
    props.push_back(card);
    PropertySpec folder = number("storageFolderName", 10, 0);
    folder.kind = 3;
    folder.first = 32;  // the longest name with its NUL
    folder.second = 0;
    folder.value = TextValue("DCIM\\100");
    props.push_back(folder);
    PropertySpec memory = number("maxMemoryImages", 11, 4);
    memory.first = 1;
    memory.second = 20;
    props.push_back(memory);
    props.push_back(number("clockSec", 12, 0));
    return props;
}

}  // namespace firegen
