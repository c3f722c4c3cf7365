// Path text from outside (settings, folder listings, drag and drop) through FilePathSpec:
// its splitting, comparison and Append must hold their rules for any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/FilePathSpec.h"
#include "foundation/OrxErrp.h"

using PictavelCore::FilePathSpec;

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

void CheckSplit(const FilePathSpec& subject) {
    const std::string name = subject.GetName();
    Require(name.find('/') == std::string::npos);
    const std::string extension = subject.GetExtension();
    Require(extension.empty() || extension[0] == '.');
    Require(extension.size() <= name.size() &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0);
    subject.GetWideName();
}

// Every parent is shorter than its child until the root or the empty path is reached.
void CheckParentChain(const FilePathSpec& subject) {
    FilePathSpec current = subject;
    for (size_t steps = 0; steps <= subject.GetPath().size() + 1; ++steps) {
        const FilePathSpec parent = current.GetParent();
        if (parent.GetPath() == current.GetPath()) {
            Require(current.GetPath().empty() || current.GetPath() == "/");
            return;
        }
        Require(parent.GetPath().size() < current.GetPath().size());
        current = parent;
    }
    std::abort();
}

void CheckOrdering(const FilePathSpec& a, const FilePathSpec& b) {
    const bool less = a < b, greater = b < a;
    Require(!(less && greater));
    Require((a == b) == (!less && !greater));
    Require(a == a && !(a < a));
}

void CheckAppend(FilePathSpec subject, const std::string& name) {
    const std::string before = subject.GetPath();
    try {
        subject.Append(name);
        Require(before.size() + name.size() <= FilePathSpec::kMaxPath);
        Require(subject.GetPath().size() >= before.size() + name.size());
    } catch (const OrxErrp& e) {
        const int32_t code = e->GetCode();
        Require(code == 1000 || code == 1001 || code == 1002);
        Require((code == 1001) == (before.size() + name.size() > FilePathSpec::kMaxPath));
        Require(subject.GetPath() == before);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t split = text.find('\n');
    const std::string first = text.substr(0, split);
    const std::string second = split == std::string::npos ? std::string() : text.substr(split + 1);

    const FilePathSpec a(first), b(second);
    CheckSplit(a);
    CheckSplit(b);
    CheckParentChain(a);
    CheckOrdering(a, b);
    CheckAppend(a, second);
    return 0;
}
