#pragma once
// Components and helpers shared by the scene loading tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/scene/asset_library.h"

namespace scene_test {

using namespace hs;

// Every hook of every SceneRecorder, as "label.Hook", in call order.
std::vector<std::string>& Events();

struct SceneTarget : Component {
    int id = 0;
};

// One field of every kind a scene file can hold.
struct SceneProbe : Component {
    int count = 0;
    float speed = 0;
    std::string label;
    bool flag = false;
    Vector3 offset{0, 0, 0};
    Color tint{0, 0, 0, 0};
    Quaternion turn{1, 0, 0, 0};
    AnimationCurve curve;
    Template shot;
    Ref<GameObject> buddy;
    Ref<SceneTarget> target;
    std::vector<int> ints;
    std::vector<Ref<GameObject>> group;
};

struct SceneRecorder : Component {
    std::string label;
    int loadOnUpdate = -1;  // build index to load from the next Update, -1 for none

    void Awake() override { Events().push_back(label + ".Awake"); }
    void OnEnable() override { Events().push_back(label + ".OnEnable"); }
    void Start() override { Events().push_back(label + ".Start"); }
    void Update() override;
    void LateUpdate() override { Events().push_back(label + ".LateUpdate"); }
    void OnDestroy() override { Events().push_back(label + ".OnDestroy"); }
};

struct SceneAbstract : Component {
    virtual void Must() = 0;
};

inline std::string DataDir() {
    return std::string(HS_TEST_DATA) + "/scene";
}
inline std::string AssetsDir() {
    return DataDir() + "/assets";
}

// A world whose scene source is the test assets, keeping the errors its log reports.
struct SceneAssetsWorld : ::testing::Test {
    World w;
    std::shared_ptr<AssetLibrary> lib;
    std::vector<std::string> errors;

    void SetUp() override;
    // How many objects, active or not, carry `name`.
    int CountNamed(const std::string& name) const;
};

// Loads `dir`/`file` alone into a fresh world and expects the load to fail with an error that
// names the file and contains `message`. Returns how many objects the failed load left behind.
size_t ExpectLoadFails(const std::string& dir, const std::string& file, const std::string& message);

// Index of the first event equal to `e`, or -1.
int IndexOf(const std::string& e);

}  // namespace scene_test
