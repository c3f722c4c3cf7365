#pragma once
// The tables a family-2 raw file of version 1 does not carry and the class supplies itself: the
// curve of tag 3100, the two mosaic tone tables, the tone encode and decode tables, the colour
// output table, the model's second tone table (tag 3611), and the default colour matrices for
// matrices a file gives that are not valid. Built once, from knots joined by straight lines
// (integer interpolation, truncating) or from their formulas.
#include <cstdint>
#include <vector>

#include "raw_image/stages/RationalMatrix.h"

namespace TethrixSdk {

namespace v23_tables {

const std::vector<uint8_t>& Curve3100();           // 1024 bytes (pipeline parameter 76)
const std::vector<uint16_t>& MosaicTone();         // parameter 81
const std::vector<uint16_t>& MosaicToneInverse();  // parameter 83
const std::vector<uint16_t>& ToneEncode();         // parameter 40: round(1000 log10(i + 1))
const std::vector<uint16_t>& ToneDecode();         // parameter 42: round(10^(j / 1000)) - 1
const std::vector<uint16_t>& ColourOutput();       // parameter 37
// The second tone table of model 13 or 18 (tag 3611); empty for another model.
const std::vector<uint16_t>& SecondToneTable(int32_t modelId);

// DA replaces an A matrix that is not valid, DB a B matrix.
const RationalMatrix& DefaultMatrixA();
const RationalMatrix& DefaultMatrixB();

}  // namespace v23_tables

}  // namespace TethrixSdk
