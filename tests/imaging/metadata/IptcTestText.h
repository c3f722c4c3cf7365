#pragma once
// Filling an IPTC record from text in the tests.
#include <cstdint>
#include <string>

#include "imaging/metadata/IPTCNAARecord2.h"

namespace iptctest {

// Adds `text` as a data set of the given index; false when the record refuses it.
inline bool Add(PictavelCore::IPTCNAARecord2& record, int32_t index, const std::string& text) {
    return record.AddDataSet(index, text.data(), uint32_t(text.size()));
}

}  // namespace iptctest
