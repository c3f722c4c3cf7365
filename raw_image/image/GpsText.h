#pragma once
// GPS receiver output in an image description: NMEA 0183 sentences ($GPGLL, $GPGGA) or a
// receiver record tagged PLGR with hexadecimal floating-point fields, turned into lines that
// begin "Lat: ", "Lon: ", "UTC: " and "Alt: ", each ended by a carriage return.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace TethrixSdk {

// The display text for a description (taken up to its first zero byte); none when it holds
// no sentence or record that can be used. At most 254 characters.
std::optional<std::string> FormatGpsText(std::string_view description);

// Writes the display text over the description of `length` bytes from its first "$" (else
// "PLGR") on, keeps the description's second string behind it, and turns line feeds into
// carriage returns. Only the line feeds change when there is neither "$" nor "PLGR".
void InsertGpsText(uint8_t* description, size_t length, std::string_view display);

// "Date: MM/DD/YYYY  Time: hh:mm:ss" and, after two blanks each, the non-empty lines of
// `text`. dateTime: the descriptor's fields (seconds, minutes, hours, day, month - 1,
// year - 1900).
std::string FormatGpsDateTime(const uint16_t* dateTime, std::string_view text);

}  // namespace TethrixSdk
