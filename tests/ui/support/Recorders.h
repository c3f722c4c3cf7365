#pragma once
// Recorders of what the interface shows and starts: message boxes, sounds, help and web
// addresses. Each installs itself while it lives.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/mfc/HelpViewer.h"
#include "ui/mfc/MessageBoxes.h"
#include "ui/services/Shell.h"
#include "ui/services/SoundPlayer.h"

namespace uitest {

class FakeMessageBoxes final : public TethrixUi::MessageBoxes {
public:
    struct Shown {
        std::string caption;
        std::string text;
        TethrixUi::MessageIcon icon;
    };
    FakeMessageBoxes() : previous_(Install(this)) {}
    ~FakeMessageBoxes() override { Install(previous_); }
    int Show(const std::string& caption, const std::string& text, TethrixUi::MessageIcon icon) override {
        shown.push_back({caption, text, icon});
        return 1;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Shown& s : shown) texts.push_back(s.text);
        return texts;
    }
    std::vector<Shown> shown;

private:
    MessageBoxes* previous_;
};

class FakeSound final : public TethrixUi::SoundPlayer {
public:
    FakeSound() : previous_(Install(this)) {}
    ~FakeSound() override { Install(previous_); }
    void Stop() override { calls.push_back("stop"); }
    void PlayAsync(const std::string& path) override { calls.push_back("play " + path); }
    std::vector<std::string> calls;

private:
    SoundPlayer* previous_;
};

class FakeHelp final : public TethrixUi::HelpViewer {
public:
    FakeHelp() : previous_(Install(this)) {}
    ~FakeHelp() override { Install(previous_); }
    void ShowTopic() override { calls.push_back("topic"); }
    void ShowContext(uint32_t id) override { calls.push_back("context " + std::to_string(id)); }
    void Quit() override { calls.push_back("quit"); }
    std::vector<std::string> calls;

private:
    HelpViewer* previous_;
};

class FakeShell final : public TethrixUi::Shell {
public:
    FakeShell() : previous_(Install(this)) {}
    ~FakeShell() override { Install(previous_); }
    void OpenUrl(const std::string& url) override { urls.push_back(url); }
    std::vector<std::string> urls;

private:
    Shell* previous_;
};

}  // namespace uitest
