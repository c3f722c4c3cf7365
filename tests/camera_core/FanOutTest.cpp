// One fan-out serves every raising object: a copy of the listeners is walked, a listener removed
// meanwhile is skipped, one added meanwhile waits, and no lock is held while listeners run.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "camera_core/FanOut.h"
#include "camera_core/FolderEventCB.h"
#include "tests/camera_core/support/FakeFolder.h"
#include "tests/camera_core/support/Recorders.h"

namespace {

using TethrixCore::FanOut;

struct Listener {
    virtual ~Listener() = default;
    virtual void OnEvent() = 0;
};

// A listener named by a letter that writes its name and then runs its script.
struct Scripted : Listener {
    Scripted(std::string n, std::vector<std::string>& log) : name(std::move(n)), calls(log) {}
    void OnEvent() override {
        calls.push_back(name);
        if (script) script();
    }
    std::string name;
    std::vector<std::string>& calls;
    std::function<void()> script;
};

TEST(FanOut, ListenerScriptsGiveTheirCallSequences) {
    struct Case {
        const char* what;
        // Registers listeners a, b, c (in that order) and scripts them.
        std::function<void(FanOut<Listener>&, std::map<std::string, Scripted*>&)> arrange;
        std::vector<std::string> first;   // calls of the first event
        std::vector<std::string> second;  // calls of the next event
    };
    const std::vector<Case> cases = {
        {"plain", [](auto&, auto&) {}, {"a", "b", "c"}, {"a", "b", "c"}},
        {"a listener removes itself",
         [](auto& fan, auto& l) { l["b"]->script = [&fan, &l] { fan.Remove(l["b"]); }; },
         {"a", "b", "c"},
         {"a", "c"}},
        {"a listener removes a later one",
         [](auto& fan, auto& l) { l["a"]->script = [&fan, &l] { fan.Remove(l["c"]); }; },
         {"a", "b"},
         {"a", "b"}},
        {"a listener removes an earlier one",
         [](auto& fan, auto& l) { l["c"]->script = [&fan, &l] { fan.Remove(l["a"]); }; },
         {"a", "b", "c"},
         {"b", "c"}},
        {"a listener adds one",
         [](auto& fan, auto& l) {
             l["a"]->script = [&fan, &l] {
                 fan.Add(l["d"]);
                 l["a"]->script = nullptr;
             };
         },
         {"a", "b", "c"},
         {"a", "b", "c", "d"}},
        {"a listener registered twice",
         [](auto& fan, auto& l) { EXPECT_FALSE(fan.Add(l["b"])); },
         {"a", "b", "c"},
         {"a", "b", "c"}},
        {"a null listener", [](auto& fan, auto&) { EXPECT_FALSE(fan.Add(nullptr)); }, {"a", "b", "c"}, {"a", "b", "c"}},
        {"a listener removes and adds itself back",
         [](auto& fan, auto& l) {
             l["a"]->script = [&fan, &l] {
                 fan.Remove(l["a"]);
                 fan.Add(l["a"]);
                 l["a"]->script = nullptr;
             };
         },
         {"a", "b", "c"},
         {"b", "c", "a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> calls;
        Scripted a("a", calls), b("b", calls), cc("c", calls), d("d", calls);
        std::map<std::string, Scripted*> listeners{{"a", &a}, {"b", &b}, {"c", &cc}, {"d", &d}};
        FanOut<Listener> fan;
        for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(fan.Add(listeners[name]));
        c.arrange(fan, listeners);
        fan.Raise([](Listener* l) { l->OnEvent(); });
        EXPECT_EQ(calls, c.first);
        calls.clear();
        fan.Raise([](Listener* l) { l->OnEvent(); });
        EXPECT_EQ(calls, c.second);
    }
}

TEST(FanOut, AddingTwiceAndRemovingOnceLeavesNoListenerAndRemovingTheAbsentIsRefused) {
    std::vector<std::string> calls;
    Scripted a("a", calls);
    FanOut<Listener> fan;
    EXPECT_TRUE(fan.Add(&a));
    EXPECT_FALSE(fan.Add(&a));
    EXPECT_TRUE(fan.Remove(&a));
    EXPECT_FALSE(fan.Contains(&a));
    EXPECT_FALSE(fan.Remove(&a)) << "the copy engine reports this one as 10700";
    fan.Raise([](Listener* l) { l->OnEvent(); });
    EXPECT_TRUE(calls.empty());
}

TEST(FanOut, TheStopAtFirstFormEndsAtTheFirstListenerThatAnswers) {
    // As OnPreviewReady and GetDestination need it: later listeners are not asked once one answered.
    struct Answering {
        std::string name;
        bool answers;
    };
    std::vector<std::string> asked;
    Answering a{"a", false}, b{"b", true}, c{"c", true};
    FanOut<Answering> fan;
    fan.Add(&a);
    fan.Add(&b);
    fan.Add(&c);
    const auto ask = [&](Answering* l) {
        asked.push_back(l->name);
        return l->answers;
    };
    EXPECT_TRUE(fan.RaiseUntil(ask));
    EXPECT_EQ(asked, (std::vector<std::string>{"a", "b"}));
    b.answers = c.answers = false;
    asked.clear();
    EXPECT_FALSE(fan.RaiseUntil(ask)) << "no listener answered";
    EXPECT_EQ(asked, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(FanOut, AFolderListenerChangesTheListFromAForeignThreadInsideItsCall) {
    // Plug-in folders raise OnFolderChanged on the plug-in's thread; a listener that adds or
    // removes listeners there must not find the list's lock held.
    coretest::CallLog log;
    OrxRef<coretest::FakeFolder> folder(new coretest::FakeFolder("100TLX", "\\CARD0\\DCIM\\100TLX"));
    coretest::FolderRecorder first("first", log), late("late", log);
    first.inside = [&] {
        folder->RemoveFolderEventCB(&first);
        folder->AddFolderEventCB(&late);
    };
    folder->AddFolderEventCB(&first);
    std::thread plugInThread([&] { folder->NotifyFolderChanged(); });
    plugInThread.join();
    folder->NotifyFolderChanged();
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"first: OnFolderChanged \\CARD0\\DCIM\\100TLX",
                                                     "late: OnFolderChanged \\CARD0\\DCIM\\100TLX"}));
}

TEST(FanOut, ARemovalWaitsForTheListenersCallInFlightOnAnotherThread) {
    // Whoever removes a listener may destroy it at once: the removal must not return while
    // another thread is still inside one of its calls.
    FanOut<Listener, std::mutex> fan;
    std::atomic<bool> inside{false};
    std::atomic<bool> removed{false};
    std::atomic<bool> overlapped{false};
    std::vector<std::string> calls;
    Scripted listener("a", calls);
    listener.script = [&] {
        inside = true;
        // In the call until the removal has taken the listener off the list, then long enough
        // for a removal that does not wait to return.
        while (fan.Contains(&listener)) std::this_thread::yield();
        for (int i = 0; i < 20000 && !removed; ++i) std::this_thread::yield();
        overlapped = removed.load();
    };
    fan.Add(&listener);
    std::thread raiser([&] { fan.Raise([](Listener* l) { l->OnEvent(); }); });
    while (!inside) std::this_thread::yield();
    EXPECT_TRUE(fan.Remove(&listener));
    removed = true;
    raiser.join();
    EXPECT_FALSE(overlapped) << "Remove returned while the listener's call still ran";
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
}

}  // namespace
