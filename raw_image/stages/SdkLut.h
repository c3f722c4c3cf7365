#pragma once
// Lookup-table builders shared by the develop stages.
#include <cstdint>
#include <memory>

// A new table on the straight lines through `count` points (pairs of signed 16-bit input and
// output, inputs ascending): length = the last input + 1, every entry 0 before it is written,
// each entry between two neighbouring points rounded half away from zero. A pair whose second
// input is below its first writes nothing; writes outside the table are left out.
// 0x6F0A without points, 0x600E when the last input is negative (no table then) or two
// neighbouring inputs are equal (the table keeps what was written before), 0x6F01 when the
// table cannot be allocated (no table then).
uint32_t BuildPiecewiseLinearLut(int32_t count, const int16_t* points, std::unique_ptr<uint16_t[]>& table,
                                 int32_t& length);
