// The boot step through the real frame loop: which level opens for a stored "LevelNumber",
// what it logs and reports, the analytics wrapper that survives scene loads, and the
// start-up of the platform services.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "app/ga_manager.h"
#include "app/level_manager.h"
#include "app/startup_services.h"
#include "app/userprefs.h"
#include "engine/scene/asset_library.h"

using namespace hs;

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr const char* kSocialReady = "Info: Social network initialized";

std::string Line(LogLevel level, const std::string& text) {
    const char* label = level == LogLevel::Info      ? "Info"
                        : level == LogLevel::Warning ? "Warning"
                                                     : "Error";
    return std::string(label) + ": " + text;
}

// Boot scene, then levels 1 to 3.
struct Boot : ::testing::Test {
    World w;
    std::vector<std::string> events, log;

    void SetUp() override {
        w.services.analytics->onEvent = [this](const std::string& id) { events.push_back(id); };
        w.log().AddSink(
            [this](LogLevel level, const std::string& text) { log.push_back(Line(level, text)); });
        w.SetSceneSource(AssetLibrary::Open(std::string(HS_TEST_DATA) + "/app/boot"));
    }
    // Opens the boot scene and runs its first frame, at whose end the level replaces it.
    void RunBoot() {
        w.LoadSceneNow(0);
        w.Step(kFrame);
    }
    int CountObjectsNamed(const std::string& name) const {
        int n = 0;
        for (auto& o : w.objects()) n += o && !o->isMarkedForDestroy() && o->name == name;
        return n;
    }
};

struct BootCase {
    std::optional<int> stored;
    int opens;
    std::vector<std::string> log;
    std::string event;
};

}  // namespace

TEST_F(Boot, OpensTheStoredLevelLogsItAndReportsTheStoredNumber) {
    const BootCase cases[] = {
        // A fresh install opens the first level without a log line and reports level 0.
        {std::nullopt, 1, {kSocialReady}, "Gameplay:Level:0:Start"},
        {0, 1, {kSocialReady}, "Gameplay:Level:0:Start"},
        {3, 3, {kSocialReady, "Info: 3"}, "Gameplay:Level:3:Start"},
        {2, 2, {kSocialReady, "Info: 2"}, "Gameplay:Level:2:Start"},
        // Not in the build: the first level opens instead of a failed load, with one warning.
        {4,
         1,
         {kSocialReady, "Info: 4",
          "Warning: Stored level 4 is not in the build (4 scenes): opening level 1"},
         "Gameplay:Level:4:Start"},
        {-2,
         1,
         {kSocialReady, "Info: -2",
          "Warning: Stored level -2 is not in the build (4 scenes): opening level 1"},
         "Gameplay:Level:-2:Start"},
    };
    for (const BootCase& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        World fresh;  // a new app run per case
        std::vector<std::string> ev, lines;
        fresh.services.analytics->onEvent = [&](const std::string& id) { ev.push_back(id); };
        fresh.log().AddSink(
            [&](LogLevel level, const std::string& text) { lines.push_back(Line(level, text)); });
        fresh.SetSceneSource(AssetLibrary::Open(std::string(HS_TEST_DATA) + "/app/boot"));
        if (c.stored) fresh.services.prefs->SetInt("LevelNumber", *c.stored);
        Userprefs::isGameEnd = Userprefs::isWin = true;

        fresh.LoadSceneNow(0);
        fresh.Step(kFrame);

        EXPECT_EQ(fresh.GetActiveScene().buildIndex, c.opens);
        EXPECT_EQ(fresh.GetActiveScene().name, "level_" + std::to_string(c.opens));
        EXPECT_EQ(lines, c.log);
        EXPECT_EQ(ev, std::vector<std::string>{c.event});
        EXPECT_FALSE(Userprefs::isGameEnd);
        EXPECT_FALSE(Userprefs::isWin);
        // The stored value is left as it was.
        EXPECT_EQ(fresh.services.prefs->HasKey("LevelNumber"), c.stored.has_value());
    }
}

TEST_F(Boot, TheAnalyticsWrapperIsOneObjectKeptAcrossSceneLoads) {
    w.LoadSceneNow(0);
    GAManager* first = GAManager::Instance();
    EXPECT_EQ(GAManager::Instance(), first);
    Ref<GAManager> held = first;

    w.Step(kFrame);  // the boot step uses it, then level 1 replaces the boot scene
    ASSERT_EQ(w.GetActiveScene().buildIndex, 1);
    w.LoadSceneNow(2);
    w.Step(kFrame);

    EXPECT_TRUE(held);
    EXPECT_EQ(GAManager::Instance(), first);
    EXPECT_EQ(first->gameObject().name, "GAManager");
    EXPECT_TRUE(first->gameObject().keptAcrossLoads());
    EXPECT_EQ(CountObjectsNamed("GAManager"), 1);
    GAManager::Instance()->NewDesignEvent("Gameplay:Level:2:Complete");
    EXPECT_EQ(events,
              (std::vector<std::string>{"Gameplay:Level:0:Start", "Gameplay:Level:2:Complete"}));
}

TEST_F(Boot, EventsBeforeTheAnalyticsServiceStartsAreDropped) {
    GAManager::Instance()->NewDesignEvent("Gameplay:Level:1:Start");
    EXPECT_TRUE(events.empty());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0],
              "Warning: Analytics: design event \"Gameplay:Level:1:Start\" dropped: the "
              "service is not initialized");

    RunBoot();  // the boot scene starts the service before the boot step reports
    EXPECT_EQ(events, std::vector<std::string>{"Gameplay:Level:0:Start"});
}

// Counts what the boot scene asks of the services.
struct CountingAnalytics : LocalAnalytics {
    using LocalAnalytics::LocalAnalytics;
    int initializations = 0;
    void Initialize() override {
        ++initializations;
        LocalAnalytics::Initialize();
    }
};

TEST_F(Boot, ServicesStartOnceAndTheFirstStarterOutlivesLaterBootScenes) {
    auto analytics = std::make_shared<CountingAnalytics>(w.log());
    auto social = std::make_shared<LocalSocialNetwork>();
    w.services.analytics = analytics;
    w.services.social = social;

    RunBoot();
    StartupServices* first = StartupServices::Instance.get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->gameObject().keptAcrossLoads());
    EXPECT_EQ(social->activations(), 1);  // from the initialised-callback

    RunBoot();  // back at boot (the mode switch wraps to the boot scene)
    w.Step(kFrame);

    EXPECT_EQ(analytics->initializations, 1);
    EXPECT_EQ(StartupServices::Instance.get(), first);
    EXPECT_EQ(CountObjectsNamed("StartupServices"), 1);  // the second one went with its scene
    EXPECT_EQ(social->activations(), 2);                 // already up: only told of the activation
    EXPECT_EQ(std::count(log.begin(), log.end(), kSocialReady), 1);
}

// A social network that fails to come up.
struct FailingSocial : ISocialNetwork {
    bool IsInitialized() const override { return false; }
    void Init(std::function<void()> onInitialized, std::function<void(bool)>) override {
        onInitialized();
    }
    void ActivateApp() override { ++activations; }
    int activations = 0;
};

TEST_F(Boot, ASocialNetworkThatFailsIsLoggedAndTheLevelStillOpens) {
    auto social = std::make_shared<FailingSocial>();
    w.services.social = social;
    RunBoot();
    EXPECT_EQ(log, std::vector<std::string>{"Warning: Failed to initialize the social network"});
    EXPECT_EQ(social->activations, 0);
    EXPECT_EQ(w.GetActiveScene().buildIndex, 1);
}
