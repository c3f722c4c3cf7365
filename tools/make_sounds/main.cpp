// make_sounds <program folder>: writes the tones the program ships, all made here from notes:
// sounds/belltree.wav (a falling chime) and sounds/bad.wav (two low notes) beside the program,
// and a few tones in media/ for the media folder the Preferences dialog lists.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "WavWriter.h"

namespace {

struct Sound {
    const char* path;
    std::vector<hostfix::WavTone> tones;
};

bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds <program folder>\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    const Sound sounds[] = {
        {"sounds/belltree.wav", {{1568, 110}, {1319, 110}, {1175, 110}, {1047, 110}, {784, 300}}},
        {"sounds/bad.wav", {{233, 180, 0.6}, {185, 320, 0.6}}},
        {"media/chord.wav", {{523, 150}, {659, 150}, {784, 300}}},
        {"media/ding.wav", {{1760, 250, 0.4}}},
        {"media/notify.wav", {{880, 90}, {1175, 160}}},
    };
    for (const Sound& sound : sounds) {
        if (!Write(folder / sound.path, hostfix::WavWriter::BuildTones(sound.tones))) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", (folder / sound.path).c_str());
            return 1;
        }
    }
    return 0;
}
