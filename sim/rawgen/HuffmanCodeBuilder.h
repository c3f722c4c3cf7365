#pragma once
// Builds a canonical Huffman table (code counts per length, symbols in code order) from
// symbol frequencies, with code lengths limited to 16 bits (the procedure of T.81 K.2).
#include <cstdint>
#include <vector>

namespace rawgen {

struct HuffmanTable {
    uint8_t counts[17] = {};       // counts[l]: codes of length l, l = 1..16
    std::vector<uint8_t> symbols;  // in code order
    // Derived for encoding: code and length of each symbol.
    uint16_t code[256] = {};
    uint8_t length[256] = {};
};

HuffmanTable BuildHuffmanTable(const std::vector<uint32_t>& frequencies);

// Fills code[] and length[] from counts and symbols.
void AssignCodes(HuffmanTable& table);

}  // namespace rawgen
