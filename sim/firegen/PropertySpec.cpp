#include "sim/firegen/PropertySpec.h"

#include "platform/ByteOrder.h"

namespace firegen {

std::vector<uint8_t> BigEndianValue(uint32_t value) {
    std::vector<uint8_t> bytes;
    Platform::AppendBig32(bytes, value);
    return bytes;
}

std::vector<uint8_t> TextValue(const std::string& text) {
    std::vector<uint8_t> v(text.begin(), text.end());
    v.push_back(0);
    return v;
}

std::vector<PropertySpec> TypicalProperties() {
    // Kinds as the camera model reads them: 1 on/off, 2 a number within [first, second],
    // 3 text, 4 a choice from the list texts (first: the highest index), 7 a group that heads
    // the properties after it.
    auto number = [](std::string key, std::string label, uint32_t id, uint32_t value,
                     uint32_t access = kAccessWritable | kAccessVisible, uint32_t maximum = 0x7FFFFFFF) {
        PropertySpec p;
        p.key = std::move(key);
        p.label = std::move(label);
        p.id = id;
        p.kind = 2;
        p.access = access;
        p.first = 0;
        p.second = maximum;
        p.value = BigEndianValue(value);
        return p;
    };
    auto group = [](std::string name, uint32_t id) {
        PropertySpec p;
        p.key = name;
        p.label = std::move(name);
        p.id = id;
        p.kind = 7;
        p.access = kAccessVisible;
        return p;
    };
    // The two flags the camera source reads as single bytes.
    auto flag = [&](std::string key, std::string label, uint32_t id) {
        PropertySpec p = number(std::move(key), std::move(label), id, 0, kAccessVisible);
        p.kind = 1;
        p.first = 0;
        p.second = 0;
        p.value = {0};
        return p;
    };
    std::vector<PropertySpec> props;
    props.push_back(group("Storage", 20));
    props.push_back(flag("storageFull", "Card full", 1));
    props.push_back(number("storageImagesRemaining", "Pictures remaining", 2, 250, kAccessVisible));
    props.push_back(number("storageRemaining", "Bytes remaining", 3, 100000000, kAccessVisible));
    props.push_back(number("storageCardsPresent", "Cards present", 4, 1, kAccessVisible, 3));
    PropertySpec save = flag("saveEnable", "Save to card", 8);
    save.access = kAccessWritable | kAccessVisible;
    save.value = {1};
    props.push_back(save);
    PropertySpec card = number("storageCard", "Card for new pictures", 9, 0);
    card.kind = 4;
    card.items = {"CARD0", "CARD1"};
    card.first = 1;
    card.second = 0;  // the writer puts the offset of the first list text here
    card.tip = "Card that receives new images";
    props.push_back(card);
    PropertySpec folder = number("storageFolderName", "Picture folder", 10, 0);
    folder.kind = 3;
    folder.first = 32;  // the longest name with its NUL
    folder.second = 0;
    folder.value = TextValue("DCIM\\100");
    props.push_back(folder);
    PropertySpec memory = number("maxMemoryImages", "Pictures in memory", 11, 4);
    memory.first = 1;
    memory.second = 20;
    props.push_back(memory);
    props.push_back(group("Camera", 21));
    // the camera's local time in seconds since 1970: 2026-01-01 12:00:00 until the computer sets it
    props.push_back(number("clockSec", "Camera clock", 12, 1767268800));
    props.push_back(flag("asyncCommandBusy", "Command busy", 5));
    props.push_back(number("asyncCommandProgress", "Command progress", 6, 0, kAccessVisible, 100));
    props.push_back(number("asyncCommandError", "Command error", 7, 0, kAccessVisible));
    return props;
}

}  // namespace firegen
