/*
 * Keeps the list in which recorder components log their hooks, ties field names in scene files to
 * component members, and provides the fixture and the check for loads that must fail. A test
 * clears the list, loads or steps a world, then compares positions from IndexOf to prove an order.
 * The list is shared by the whole process, so entries of an earlier test stay until someone clears
 * it.
 */
#include "tests/engine/scene_test_support.h"
#include "tests/support/test_component.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace scene_test {

std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

size_t ExpectLoadFails(const std::string& dir, const std::string& file,
                       const std::string& message) {
    World w;
    w.SetSceneSource(AssetLibrary::SingleScene(dir, dir + "/" + file));
    // A load that succeeds is recorded as a failure but the count is still returned. Exceptions
    // other than SceneError pass through to the caller.
    try {
        w.LoadSceneNow(0);
        ADD_FAILURE() << file << " loaded";
    } catch (const SceneError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr(file));
        EXPECT_THAT(e.what(), ::testing::HasSubstr(message));
    }
    size_t live = 0;
    for (const auto& o : w.objects()) live += o != nullptr;
    return live;
}

int IndexOf(const std::string& e) {
    auto& ev = Events();
    auto it = std::find(ev.begin(), ev.end(), e);
    return it == ev.end() ? -1 : static_cast<int>(it - ev.begin());
}

void SceneRecorder::Update() {
    Events().push_back(label + ".Update");
    // Build index 0 is a valid request, so the test is >= 0. Resetting to -1 makes it a single
    // request instead of one per frame.
    if (loadOnUpdate >= 0) {
        world().LoadScene(loadOnUpdate);
        loadOnUpdate = -1;
    }
}

HS_TEST_COMPONENT(SceneTarget) {
    t.field("id", &SceneTarget::id);
}

HS_TEST_COMPONENT(SceneProbe) {
    t.field("count", &SceneProbe::count);
    t.field("speed", &SceneProbe::speed);
    t.field("label", &SceneProbe::label);
    t.field("flag", &SceneProbe::flag);
    t.field("offset", &SceneProbe::offset);
    t.field("tint", &SceneProbe::tint);
    t.field("turn", &SceneProbe::turn);
    t.field("curve", &SceneProbe::curve);
    t.field("shot", &SceneProbe::shot);
    t.field("buddy", &SceneProbe::buddy);
    t.field("target", &SceneProbe::target);
    t.field("ints", &SceneProbe::ints);
    t.field("group", &SceneProbe::group);
}

HS_TEST_COMPONENT(SceneRecorder) {
    t.field("label", &SceneRecorder::label);
    t.field("loadOnUpdate", &SceneRecorder::loadOnUpdate);
}

HS_TEST_COMPONENT(SceneAbstract) {}

void SceneAssetsWorld::SetUp() {
    Events().clear();
    lib = AssetLibrary::Open(AssetsDir());
    w.SetSceneSource(lib);
    w.log().AddSink([this](LogLevel level, const std::string& s) {
        if (level == LogLevel::Error) errors.push_back(s);
    });
}

int SceneAssetsWorld::CountNamed(const std::string& name) const {
    int n = 0;
    for (auto& o : w.objects()) n += o && o->name == name;
    return n;
}

}  // namespace scene_test
