// The translation file comes from the installation and may be damaged: any bytes must
// load into a sound table or fail with the reader's codes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/OrxErrp.h"
#include "foundation/TabDelUniFile.h"
#include "foundation/TranslationTable.h"
#include "platform/Text.h"

using namespace PictavelCore;

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

char g_scratchPath[] = "/tmp/tethrix-fuzz-u16-XXXXXX";

const char* ScratchPath() {
    static const bool made = [] {
        const int fd = mkstemp(g_scratchPath);
        if (fd < 0) std::abort();
        close(fd);
        std::atexit([] { unlink(g_scratchPath); });
        return true;
    }();
    (void)made;
    return g_scratchPath;
}

void WriteInput(const uint8_t* data, size_t size) {
    FILE* out = std::fopen(ScratchPath(), "wb");
    if (!out) std::abort();
    if (size) std::fwrite(data, 1, size, out);
    std::fclose(out);
}

bool KnownCode(int32_t code) { return code == 1811 || code == 1821 || code == 1822; }

void LoadTable(int32_t column) {
    try {
        LoadStringTable(FilePathSpec(ScratchPath()), column);
    } catch (const OrxErrp& e) {
        Require(KnownCode(e->GetCode()));
        return;
    }
    std::string out;
    for (const auto& [key, translation] : TranslationTable::Entries()) {
        Require(!key.empty());
        const std::string narrowKey = Platform::Utf16ToUtf8(key);
        // Keys with unpaired surrogates do not survive UTF-8; the others must be found.
        if (Platform::Utf8ToUtf16(narrowKey) != key) continue;
        const bool found = TranslateString(narrowKey, out);
        Require(found == !translation.empty());
        Require(found ? out == Platform::Utf16ToUtf8(translation) : out.empty());
    }
}

// Every field of the file, read row by row.
void ReadRows() {
    TabDelUniFile file{FilePathSpec(ScratchPath())};
    try {
        file.Open(File::kReadBinary);
        while (!file.IsEOF()) {
            std::vector<std::u16string> row;
            file.ReadRow(row);
            Require(!row.empty());
        }
    } catch (const OrxErrp& e) {
        Require(KnownCode(e->GetCode()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteInput(data, size);
    ReadRows();
    const int32_t column = size ? int32_t(data[0] % 16) : 3;
    LoadTable(column);
    LoadTable(TranslationTable::kTestModeColumn);
    TranslationTable::ResetForTesting();
    return 0;
}
