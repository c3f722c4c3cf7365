#pragma once
// Texts of the string table that more than one window shows, one name each.
namespace TethrixUi {

inline constexpr int kAppTitle = 57344;
inline constexpr int kPathNotValid = 60019;
inline constexpr int kDriveFullText = 60022;
inline constexpr int kCannotDeleteImage = 60023;
inline constexpr int kNoCameraText = 60028;
inline constexpr int kCannotSearch = 60029;
inline constexpr int kNoDestinationText = 60030;
// The camera's pictures wait in its memory until a destination is chosen.
inline constexpr int kNoDestinationYet = 60130;
inline constexpr int kDefaultSuccessSound = 60061;
inline constexpr int kDefaultErrorSound = 60062;
inline constexpr int kFirmwareNotice = 60087;
inline constexpr int kFirmwarePage = 60088;
inline constexpr int kCopyFilter = 60093;
inline constexpr int kCopyTo = 60094;

}  // namespace TethrixUi
