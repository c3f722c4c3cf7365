#pragma once
// The typed, file-backed registry, in the Win32 shape its callers are written against.
//
// Three hives: HKEY_CLASSES_ROOT, HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, one file each
// (HiveFilePath) in RegistryFolder(): $TETHRIX_REGISTRY_DIR, else $XDG_CONFIG_HOME/tethrix.
// Every call reads the hive file afresh, and every change rewrites it atomically under a lock
// file, so several processes share a hive safely. A hive file that is damaged or truncated
// reads as an empty hive: its keys and values are absent. The next change moves it aside as
// "<hive>.damaged-<date>-<time>", says so on stderr, and starts a new hive; a hive file that
// cannot be read at all is never replaced (the change fails).
//
// Results are Win32 codes: 0, 2 (no such key or value), 5 (the handle lacks the access the
// call needs, or the root key, which holds no values), 6 (not an open key), 87 (bad argument),
// 234 (the buffer is too small), 1016 (the hive file could not be written). Key paths use '\',
// empty components are ignored, and key and value names compare without regard to ASCII case.
#include <cstdint>
#include <string>

namespace Platform::registry {

using HKey = uintptr_t;
constexpr HKey kHkeyClassesRoot = 0x80000000u;
constexpr HKey kHkeyCurrentUser = 0x80000001u;
constexpr HKey kHkeyLocalMachine = 0x80000002u;

// Access rights.
constexpr uint32_t kKeyQueryValue = 0x0001;
constexpr uint32_t kKeySetValue = 0x0002;
constexpr uint32_t kKeyCreateSubKey = 0x0004;
constexpr uint32_t kKeyEnumerateSubKeys = 0x0008;
constexpr uint32_t kKeyNotify = 0x0010;
constexpr uint32_t kReadControl = 0x00020000;
constexpr uint32_t kKeyRead = 0x00020019;
constexpr uint32_t kKeyWrite = 0x00020006;
constexpr uint32_t kKeyAllAccess = 0x000F003F;

// Value types. Any type is stored as its bytes; REG_SZ and REG_EXPAND_SZ read as text.
constexpr uint32_t kRegNone = 0;
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegExpandSz = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;

// RegCreateKeyEx dispositions.
constexpr uint32_t kRegCreatedNewKey = 1;
constexpr uint32_t kRegOpenedExistingKey = 2;

constexpr int32_t kErrorMoreData = 234;
constexpr int32_t kErrorRegistryIoFailed = 1016;

// Opens `subKey` below `key` (null or "" opens `key` itself again) with the access `sam`.
// A predefined root key has every access right; an opened handle has the ones it was opened with.
int32_t RegOpenKeyEx(HKey key, const char* subKey, uint32_t sam, HKey* result);
// Opens or creates `subKey` with every missing parent. `key` needs KEY_CREATE_SUB_KEY.
// `disposition` (may be null) tells a new key from an existing one.
int32_t RegCreateKeyEx(HKey key, const char* subKey, uint32_t sam, HKey* result, uint32_t* disposition);
// Reads a value (null or "" is the default value); needs KEY_QUERY_VALUE. With a null `data`
// only the type and the size are given. A text value whose bytes do not end in NUL is given
// with one added, and its size counts it; a value that does not fit `*cbData` fails with 234
// and sets `*cbData` to the size needed.
int32_t RegQueryValueEx(HKey key, const char* valueName, uint32_t* type, uint8_t* data, uint32_t* cbData);
// Stores a value; needs KEY_SET_VALUE. REG_DWORD takes exactly 4 bytes.
int32_t RegSetValueEx(HKey key, const char* valueName, uint32_t type, const uint8_t* data, uint32_t cbData);
int32_t RegCloseKey(HKey key);

// The file that holds a root key's hive (empty for a key that is not a root).
std::string HiveFilePath(HKey root);
// How many keys this process holds open (for leak checks in tests).
uint32_t OpenKeyCount();

}  // namespace Platform::registry
