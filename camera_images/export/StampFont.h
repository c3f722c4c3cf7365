#pragma once
// The glyphs of the caption stamp: 8 x 16 cells for the printable ASCII characters 0x20 to
// 0x7E; every other byte (UTF-8 included) draws a box. Row 0 and row 15 of every cell are
// blank, so a stamped line of text is a white box whose top row is white from end to end.
#include <array>
#include <cstdint>
#include <string>

namespace PictavelCore {

class StampFont {
public:
    static constexpr int32_t kGlyphWidth = 8;
    static constexpr int32_t kGlyphHeight = 16;
    using Glyph = std::array<uint8_t, kGlyphHeight>;  // one byte a row, bit 7 the leftmost pixel

    static const Glyph& GlyphOf(uint8_t c);
    // Draws the text from (0, 0) into a canvas of one byte a pixel: black (0) strokes on an
    // opaque white (0xFF) cell per character; what lies beyond the text is left as it is.
    static void Draw(const std::string& text, uint8_t* canvas, int32_t width, int32_t height);
};

}  // namespace PictavelCore
