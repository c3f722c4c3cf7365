#include "sim/fire/TlxCommandSet.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/CameraPath.h"
#include "platform/Clock.h"
#include "sim/firegen/CameraFsBuilder.h"

namespace simfire {
namespace {

// The NUL-terminated texts of a command's data.
std::vector<std::string> Texts(const std::vector<uint8_t>& data) {
    std::vector<std::string> texts;
    std::string current;
    for (uint8_t b : data) {
        if (b == 0) {
            texts.push_back(current);
            current.clear();
        } else {
            current += char(b);
        }
    }
    if (!current.empty()) texts.push_back(current);
    return texts;
}

// Whether a camera path lies in the top-level folder `folder` (upper case).
bool InTopFolder(const std::string& path, const std::string& folder) {
    std::string upper = path;
    for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return upper.find(Platform::CameraPathOf({folder}) + Platform::kCameraPathSeparator) != std::string::npos;
}

std::string FirstText(const std::vector<uint8_t>& data) {
    auto texts = Texts(data);
    return texts.empty() ? std::string() : texts[0];
}

}  // namespace

TlxCommand TlxCommand::Decode(const uint8_t d[12]) {
    TlxCommand c;
    c.opcode = d[0];
    c.id = Platform::LoadBig16(d + 2);
    if (c.opcode == kOpInquiry) {
        c.length = d[4];
    } else {
        c.offset = Platform::LoadBig24(d + 4);
        c.length = Platform::LoadBig24(d + 7);
    }
    return c;
}

TlxCommandSet::TlxCommandSet(const CameraConfig& config, CameraFs& fs, PropertyStore& properties, EventSink events)
    : config_(config), fs_(fs), properties_(properties), events_(std::move(events)) {}

std::string TlxCommandSet::Revision() {
    Tick();
    return installed_ ? config_.revisionAfterInstall : config_.revision;
}

void TlxCommandSet::Tick() {
    const uint64_t now = Platform::NowMs();
    if (installEnd_ && now >= installEnd_) {
        installEnd_ = 0;
        installed_ = true;
    }
    if (!formatting_) return;
    const uint64_t elapsed = now - formatStart_;
    const uint32_t total = std::max<uint32_t>(config_.formatMs, 1);
    if (config_.formatStaysBusy || elapsed < total) {
        properties_.SetNumber("asyncCommandProgress",
                              config_.formatStaysBusy ? 0 : uint32_t(std::min<uint64_t>(99, elapsed * 100 / total)));
        return;
    }
    formatting_ = false;
    for (const char* card : {"CARD0", "CARD1"}) fs_.EmptyFolder(Platform::CameraPathJoin(fs_.RootName(), card));
    properties_.SetNumber("asyncCommandProgress", 100);
    properties_.SetNumber("asyncCommandError", config_.formatError);
    properties_.SetNumber("asyncCommandBusy", 0);
}

TlxAnswer TlxCommandSet::Execute(const TlxCommand& c) {
    Tick();
    if (installEnd_) return TlxAnswer{kCodeBusy, {}, false};
    switch (c.opcode) {
        case kOpInquiry:
            return Inquiry(c);
        case kOpOpen:
            return Open(c);
        case kOpClose:
            staged_.erase(c.id);
            return TlxAnswer{bound_.erase(c.id) ? 0u : kCodeNotFound, {}, false};
        case kOpRead:
            return Read(c);
        case kOpWrite:
            return Write(c);
        case kOpGet: {
            TlxAnswer a;
            a.code = properties_.Get(c.id, &a.data);
            return a;
        }
        case kOpSet: {
            std::vector<uint8_t> value(c.data.begin(), c.data.begin() + std::min<size_t>(c.data.size(), c.length));
            return TlxAnswer{properties_.Set(c.id, value), {}, false};
        }
        case kOpExecute:
            return Execute6(c);
        case kOpExecuteAsync:
            if (c.id != 7) return TlxAnswer{kCodeNotFound, {}, false};
            formatting_ = true;
            formatStart_ = Platform::NowMs();
            properties_.SetNumber("asyncCommandBusy", 1);
            properties_.SetNumber("asyncCommandProgress", 0);
            properties_.SetNumber("asyncCommandError", 0);
            return TlxAnswer{};
        default:
            return TlxAnswer{kCodeNotFound, {}, false};
    }
}

TlxAnswer TlxCommandSet::Inquiry(const TlxCommand& c) {
    TlxAnswer a;
    a.data.assign(48, 0);
    std::memcpy(&a.data[16], config_.model.data(), std::min<size_t>(config_.model.size(), 16));
    const std::string revision = Revision();
    std::memcpy(&a.data[32], revision.data(), std::min<size_t>(revision.size(), 16));
    a.data.resize(std::min<size_t>(c.length, 48));
    return a;
}

TlxAnswer TlxCommandSet::Open(const TlxCommand& c) {
    const std::string path = FirstText(c.data);
    if (!fs_.Exists(path)) return TlxAnswer{kCodeNotFound, {}, false};
    bound_[c.id] = path;
    return TlxAnswer{};
}

TlxAnswer TlxCommandSet::Read(const TlxCommand& c) {
    auto it = bound_.find(c.id);
    if (it == bound_.end()) return TlxAnswer{kCodeNotFound, {}, false};
    TlxAnswer a;
    a.code = fs_.ReadRange(it->second, c.offset, c.length, &a.data);
    return a;
}

TlxAnswer TlxCommandSet::Write(const TlxCommand& c) {
    auto it = bound_.find(c.id);
    if (it == bound_.end()) return TlxAnswer{kCodeNotFound, {}, false};
    std::vector<uint8_t> bytes(c.data.begin(), c.data.begin() + std::min<size_t>(c.data.size(), c.length));
    if (!IsUploadTarget(it->second)) return TlxAnswer{fs_.WriteFile(it->second, c.offset, bytes), {}, false};
    // An upload is staged: its first write starts it anew, so a smaller file leaves no tail
    // of the old one, and the file itself changes only when the camera takes the upload.
    std::vector<uint8_t>& stage = staged_[c.id];
    if (c.offset == 0) stage.clear();
    if (stage.size() < size_t(c.offset) + bytes.size()) stage.resize(size_t(c.offset) + bytes.size(), 0);
    std::copy(bytes.begin(), bytes.end(), stage.begin() + c.offset);
    return TlxAnswer{};
}

bool TlxCommandSet::IsUploadTarget(const std::string& path) const {
    return InTopFolder(path, "FIRMWARE") || InTopFolder(path, "IMAGER");
}

void TlxCommandSet::InstallStaged(const char* folder) {
    for (auto it = staged_.begin(); it != staged_.end();) {
        const auto bound = bound_.find(it->first);
        if (bound == bound_.end() || !InTopFolder(bound->second, folder)) {
            ++it;
            continue;
        }
        fs_.Truncate(bound->second);
        fs_.WriteFile(bound->second, 0, it->second);
        it = staged_.erase(it);
    }
}

TlxAnswer TlxCommandSet::Execute6(const TlxCommand& c) {
    const std::vector<std::string> texts = Texts(c.data);
    const std::string path = texts.empty() ? std::string() : texts[0];
    // A change of the stored contents is reported like a new picture.
    auto changed = [this](uint32_t code) {
        if (code == 0) events_(kEventContents);
        return TlxAnswer{code, {}, false};
    };
    switch (c.id) {
        case 2:
            return changed(fs_.MakeFolder(path));
        case 3:
            if (texts.size() < 2) return TlxAnswer{kCodeRefused, {}, false};
            return changed(fs_.Rename(path, texts[1]));
        case 5:
            return changed(fs_.DeleteFile(path));
        case 6:
            return changed(fs_.DeleteFolder(path));
        case 8:
            return Capture();
        case 9:
        case 12:
            InstallStaged(c.id == 9 ? "FIRMWARE" : "IMAGER");
            installEnd_ = Platform::NowMs() + std::max<uint32_t>(config_.installMs, 1);
            return TlxAnswer{};
        case 10:
            return TlxAnswer{0, {}, true};
        case 11:
            return TlxAnswer{config_.testResult, {}, false};
        case 13:
            for (const char* folder : {"MEMORY", "CARD0", "CARD1"})
                fs_.EmptyFolder(Platform::CameraPathJoin(fs_.RootName(), folder));
            events_(kEventContents);
            return TlxAnswer{};
        default:
            return TlxAnswer{kCodeNotFound, {}, false};
    }
}

std::string TlxCommandSet::StorageOf(const std::string& folder) const {
    const size_t start = fs_.RootName().size() + 1;
    const size_t end = folder.find(Platform::kCameraPathSeparator, start);
    return folder.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string TlxCommandSet::CaptureFolder() const {
    if (properties_.Has("saveEnable") && properties_.Number("saveEnable") == 0)
        return Platform::CameraPathJoin(fs_.RootName(), "MEMORY");
    const std::string card = properties_.Number("storageCard") == 1 ? "CARD1" : "CARD0";
    std::string folder = Platform::CameraPathJoin(fs_.RootName(), card);
    const std::string sub = properties_.Text("storageFolderName");
    if (!sub.empty()) folder = Platform::CameraPathJoin(folder, sub);
    return folder;
}

TlxAnswer TlxCommandSet::Capture(std::optional<uint32_t> time) {
    // The picture goes to a card that is there: a camera never makes a card of its own.
    const std::string folder = CaptureFolder();
    const std::string storage = Platform::CameraPathJoin(fs_.RootName(), StorageOf(folder));
    if (!fs_.Exists(storage)) return TlxAnswer{kCodeRefused, {}, false};
    ++captures_;
    std::vector<uint8_t> content =
        config_.capture ? config_.capture(captures_) : firegen::PatternBytes(1000, captures_);
    // The next number whose name is free, so that no earlier picture is replaced.
    char name[32];
    for (uint32_t number = captures_;; ++number) {
        std::snprintf(name, sizeof name, "IMG_%04u.TIF", number % 10000);
        if (!fs_.Exists(Platform::CameraPathJoin(folder, name)) || number >= captures_ + 10000) break;
    }
    const uint32_t size = uint32_t(content.size());
    fs_.PutFile(Platform::CameraPathJoin(folder, name), std::move(content),
                time.value_or(uint32_t(Platform::WallSeconds())));
    const uint32_t remaining = properties_.Number("storageRemaining");
    properties_.SetNumber("storageRemaining", remaining > size ? remaining - size : 0);
    const uint32_t images = properties_.Number("storageImagesRemaining");
    properties_.SetNumber("storageImagesRemaining", images ? images - 1 : 0);
    properties_.SetNumber("storageFull", remaining <= size || images <= 1 ? 1 : 0);
    events_(kEventShutter);
    events_(kEventContents);
    return TlxAnswer{};
}

void TlxCommandSet::InsertCard(uint32_t card) {
    const std::string folder = Platform::CameraPathJoin(fs_.RootName(), card ? "CARD1" : "CARD0");
    fs_.MakeFolder(folder);
    properties_.SetNumber("storageCardsPresent", properties_.Number("storageCardsPresent") | (1u << card));
    events_(kEventCardInserted);
}

void TlxCommandSet::RemoveCard(uint32_t card) {
    const std::string folder = Platform::CameraPathJoin(fs_.RootName(), card ? "CARD1" : "CARD0");
    fs_.RemoveTree(folder);
    properties_.SetNumber("storageCardsPresent", properties_.Number("storageCardsPresent") & ~(1u << card));
    events_(kEventCardRemoved);
}

}  // namespace simfire
