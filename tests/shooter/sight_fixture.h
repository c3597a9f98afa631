#pragma once
// The fixture scene "sight" of tests/data/shooter/enemy: a watcher at the origin facing +z with
// a sight radius of 10 and 90 degrees (targets on layer 8, obstacles on layer 9) and a wall on
// layer 9 covering x 1..10, z 5..6.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/scene/asset_library.h"
#include "shooter/enemy.h"
#include "shooter/field_of_view.h"

namespace hs::sight_test {

constexpr float kFrame = 1.0f / 60;
constexpr int kSightScene = 2;

struct SightScene : ::testing::Test {
    World w;
    std::shared_ptr<AssetLibrary> lib;
    Enemy* watcher = nullptr;
    FieldOfView* fov = nullptr;

    void SetUp() override {
        lib = AssetLibrary::Open(std::string(HS_TEST_DATA) + "/shooter/enemy");
        w.SetSceneSource(lib);
        w.LoadSceneNow(kSightScene);
        GameObject* go = w.Find("Watcher");
        ASSERT_TRUE(go);
        watcher = go->GetComponent<Enemy>();
        fov = go->GetComponent<FieldOfView>();
        ASSERT_TRUE(watcher && fov);
    }
};

}  // namespace hs::sight_test
