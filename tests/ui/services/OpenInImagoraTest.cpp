// Opening files in the image browser over a private session bus, with the stand-in browser
// started by the bus on demand.
#include <gtest/gtest.h>
#include <QProcess>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ui/support/UiSandbox.h"
#include "ui/resources/StringTable.h"
#include "ui/services/ImagoraAutomation.h"
#include "ui/services/OpenInImagora.h"

namespace {

using namespace TethrixUi;

// A dbus-daemon of our own, with a services folder that may hold the browser's service file.
class PrivateBus {
public:
    PrivateBus(const std::string& folder, const std::string& browserArguments) : folder_(folder) {
        const std::string services = folder + "/services";
        std::filesystem::create_directories(services);
        if (!browserArguments.empty()) {
            std::ofstream(services + "/com.talvo.Imagora.service")
                << "[D-BUS Service]\nName=com.talvo.Imagora\nExec=" << FAKE_IMAGORA_PATH << " --log " << LogPath()
                << " " << browserArguments << "\n";
        }
        const std::string config = folder + "/bus.conf";
        std::ofstream(config)
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:path="
            << folder << "/bus.socket</listen><servicedir>" << services
            << "</servicedir><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        daemon_.start("dbus-daemon",
                      {"--nofork", "--print-address", "--config-file=" + QString::fromStdString(config)});
        started_ = daemon_.waitForStarted(10000) && daemon_.waitForReadyRead(10000);
        const std::string address = daemon_.readLine().trimmed().toStdString();
        const char* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (previous != nullptr) previousAddress_ = previous;
        hadAddress_ = previous != nullptr;
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    ~PrivateBus() {
        if (hadAddress_)
            setenv("DBUS_SESSION_BUS_ADDRESS", previousAddress_.c_str(), 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        daemon_.kill();
        daemon_.waitForFinished(10000);
    }
    bool Started() const { return started_; }
    std::string LogPath() const { return folder_ + "/imagora.log"; }
    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        std::ifstream log(LogPath());
        for (std::string line; std::getline(log, line);) calls.push_back(line.substr(0, line.rfind(' ')));
        return calls;
    }
    std::set<std::string> Callers() const {
        std::set<std::string> callers;
        std::ifstream log(LogPath());
        for (std::string line; std::getline(log, line);) callers.insert(line.substr(line.rfind(' ') + 1));
        return callers;
    }

private:
    std::string folder_;
    QProcess daemon_;
    bool started_ = false;
    std::string previousAddress_;
    bool hadAddress_ = false;
};

using Calls = std::vector<std::string>;

TEST(OpenInImagora, ABrowserTheBusDoesNotKnowIsNotInstalled) {
    uitest::UiSandbox sandbox;
    PrivateBus bus(sandbox.Folder(), "");
    ASSERT_TRUE(bus.Started());
    OpenInImagora("/shots/IMG_0001.DCR");
    OpenInImagora("/shots/IMG_0002.DCR");
    EXPECT_EQ(sandbox.boxes.Texts(), (Calls{LoadUIString(60043), LoadUIString(60043)}));
}

TEST(OpenInImagora, ABrowserThatCannotStartIsNotFound) {
    uitest::UiSandbox sandbox;
    PrivateBus bus(sandbox.Folder(), "--fail-start");
    ASSERT_TRUE(bus.Started());
    OpenInImagora("/shots/IMG_0001.DCR");
    EXPECT_EQ(sandbox.boxes.Texts(), Calls{LoadUIString(60046)});
}

TEST(OpenInImagora, AHiddenBrowserIsShownThenOpensAndEachCallConnectsAnew) {
    uitest::UiSandbox sandbox;
    PrivateBus bus(sandbox.Folder(), "--hidden");
    ASSERT_TRUE(bus.Started());
    OpenInImagora("/shots/IMG_0001.DCR");
    OpenInImagora("/shots");  // a folder: the contact sheet
    EXPECT_EQ(bus.Calls(), (Calls{"Visible get", "Visible set true", "OpenFile /shots/IMG_0001.DCR", "Visible get",
                                  "OpenFile /shots"}));
    EXPECT_EQ(bus.Callers().size(), 2u);
    EXPECT_TRUE(sandbox.boxes.Texts().empty());
}

TEST(OpenInImagora, AVisibleBrowserOnlyOpens) {
    uitest::UiSandbox sandbox;
    PrivateBus bus(sandbox.Folder(), "--visible");
    ASSERT_TRUE(bus.Started());
    OpenInImagora("/shots/IMG_0001.DCR");
    EXPECT_EQ(bus.Calls(), (Calls{"Visible get", "OpenFile /shots/IMG_0001.DCR"}));
}

TEST(OpenInImagora, TheBrowsersOwnErrorsAreShownWithTheirName) {
    struct Case {
        const char* message;
        const char* shown;
    };
    const Case cases[] = {{"'busy with a slide show'", "com.talvo.Imagora.Error.Busy - busy with a slide show"},
                          {"''", "com.talvo.Imagora.Error.Busy - unknown error"}};
    for (const Case& c : cases) {
        uitest::UiSandbox sandbox;
        PrivateBus bus(sandbox.Folder(), std::string("--error com.talvo.Imagora.Error.Busy ") + c.message);
        ASSERT_TRUE(bus.Started());
        OpenInImagora("/shots/IMG_0001.DCR");
        EXPECT_EQ(sandbox.boxes.Texts(), Calls{c.shown});
        EXPECT_EQ(bus.Calls(), Calls{"Visible get"});
    }
}

TEST(OpenInImagora, OtherBusErrorsAreDropped) {
    EXPECT_FALSE((ImagoraError{"org.freedesktop.DBus.Error.NoReply", "late"}).FromBrowser());
    EXPECT_TRUE((ImagoraError{"com.talvo.Imagora.Error.Busy", ""}).FromBrowser());
    uitest::UiSandbox sandbox;
    PrivateBus bus(sandbox.Folder(), "--visible");
    ASSERT_TRUE(bus.Started());
    ImagoraAutomation browser;
    ASSERT_TRUE(browser.IsRegistered());
    ASSERT_FALSE(browser.Connect());
    EXPECT_FALSE(browser.OpenFile("/x"));
    bool visible = false;
    EXPECT_FALSE(browser.GetVisible(visible));
    EXPECT_TRUE(visible);
    browser.Release();
}

}  // namespace
