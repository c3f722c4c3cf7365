#include "sim/rawgen/HuffmanCodeBuilder.h"

#include <algorithm>

namespace rawgen {

HuffmanTable BuildHuffmanTable(const std::vector<uint32_t>& frequencies)
{
    constexpr int kSymbols = 257;  // the last one reserves the all-ones code
    std::vector<int64_t> frequency(kSymbols, 0);
    for (size_t i = 0; i < frequencies.size() && i < 256; ++i) frequency[i] = frequencies[i];
    frequency[256] = 1;
    std::vector<int> codeSize(kSymbols, 0), others(kSymbols, -1);

    for (;;) {
        int v1 = -1, v2 = -1;
        for (int i = 0; i < kSymbols; ++i) {
            if (frequency[i] > 0 && (v1 < 0 || frequency[i] <= frequency[v1])) v1 = i;
        }
        for (int i = 0; i < kSymbols; ++i) {
            if (i != v1 && frequency[i] > 0 && (v2 < 0 || frequency[i] <= frequency[v2])) v2 = i;
        }
        if (v2 < 0) break;
        frequency[v1] += frequency[v2];
        frequency[v2] = 0;
        ++codeSize[v1];
        while (others[v1] >= 0) {
            v1 = others[v1];
            ++codeSize[v1];
        }
        others[v1] = v2;
        ++codeSize[v2];
        while (others[v2] >= 0) {
            v2 = others[v2];
            ++codeSize[v2];
        }
    }

    std::vector<int> bits(64, 0);
    for (int i = 0; i < kSymbols; ++i) {
        if (codeSize[i] > 0) ++bits[static_cast<size_t>(codeSize[i])];
    }
    for (int i = 63; i > 16; --i) {
        while (bits[static_cast<size_t>(i)] > 0) {
            int j = i - 2;
            while (bits[static_cast<size_t>(j)] == 0) --j;
            bits[static_cast<size_t>(i)] -= 2;
            bits[static_cast<size_t>(i - 1)] += 1;
            bits[static_cast<size_t>(j + 1)] += 2;
            bits[static_cast<size_t>(j)] -= 1;
        }
    }
    int last = 16;
    while (last > 0 && bits[static_cast<size_t>(last)] == 0) --last;
    if (last > 0) --bits[static_cast<size_t>(last)];  // drop the reserved code

    HuffmanTable table;
    for (int l = 1; l <= 16; ++l) table.counts[l] = static_cast<uint8_t>(bits[static_cast<size_t>(l)]);
    for (int size = 1; size < 64; ++size) {
        for (int symbol = 0; symbol < 256; ++symbol) {
            if (codeSize[symbol] == size) table.symbols.push_back(static_cast<uint8_t>(symbol));
        }
    }
    size_t total = 0;
    for (int l = 1; l <= 16; ++l) total += table.counts[l];
    table.symbols.resize(total);
    AssignCodes(table);
    return table;
}

void AssignCodes(HuffmanTable& table)
{
    uint32_t code = 0;
    size_t index = 0;
    for (int l = 1; l <= 16; ++l) {
        for (int i = 0; i < table.counts[l] && index < table.symbols.size(); ++i, ++index) {
            table.code[table.symbols[index]] = static_cast<uint16_t>(code++);
            table.length[table.symbols[index]] = static_cast<uint8_t>(l);
        }
        code <<= 1;
    }
}

}  // namespace rawgen
