// Objects leaving a crowd of touching colliders at the end of a frame: the others keep every
// contact they had, the leavers report nothing more, and an object made while they go (in
// their OnDestroy) touches the crowd as any new object does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "tests/support/test_component.h"

using namespace hs;

namespace {

std::vector<std::string> g_lines;

struct RemovalLog : Component {
    std::function<void(RemovalLog&)> onDestroy;
    void Note(const char* hook, Collider& other) {
        g_lines.push_back(gameObject().name + " " + hook + " " + other.gameObject().name);
    }
    void OnTriggerEnter(Collider& o) override { Note("Enter", o); }
    void OnTriggerStay(Collider& o) override { Note("Stay", o); }
    void OnTriggerExit(Collider& o) override { Note("Exit", o); }
    void OnDestroy() override {
        if (onDestroy) onDestroy(*this);
    }
};

GameObject* Soldier(World& w, const std::string& name, Vector3 at) {
    GameObject* go = w.CreateGameObject(name);
    go->transform().SetPosition(at);
    go->AddComponent<CapsuleCollider>();
    auto* rb = go->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    go->AddComponent<RemovalLog>();
    return go;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<std::string> Frame(World& w) {
    g_lines.clear();
    w.Step(0.02f);
    return g_lines;
}

}  // namespace

HS_TEST_COMPONENT(RemovalLog) {}

TEST(PhysicsRemoval, LeaversGoQuietlyAndTheRestOfTheCrowdKeepsItsContacts) {
    World w;
    GameObject* zone = w.CreateGameObject("zone");
    auto* box = zone->AddComponent<BoxCollider>();
    box->size = {20, 4, 20};
    box->isTrigger = true;
    zone->AddComponent<RemovalLog>();
    std::vector<GameObject*> crowd;
    for (int i = 0; i < 6; ++i)
        crowd.push_back(Soldier(w, "s" + std::to_string(i), {float(i) - 2.5f, 0, 0}));
    Frame(w);
    ASSERT_TRUE(Has(Frame(w), "zone Stay s5"));

    // s1 and s3 go in the same frame; s1 leaves a replacement where it stood.
    crowd[1]->GetComponent<RemovalLog>()->onDestroy = [&w](RemovalLog& dying) {
        Soldier(w, "late", dying.transform().position());
    };
    w.Destroy(crowd[1]);
    w.Destroy(crowd[3]);
    Frame(w);
    for (int frame = 0; frame < 3; ++frame) {
        const auto lines = Frame(w);
        SCOPED_TRACE(frame);
        for (const char* kept : {"s0", "s2", "s4", "s5"})
            EXPECT_TRUE(Has(lines, std::string("zone Stay ") + kept)) << kept;
        EXPECT_TRUE(Has(lines, frame == 0 ? "zone Enter late" : "zone Stay late"));
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find("s1"), std::string::npos) << line;
            EXPECT_EQ(line.find("s3"), std::string::npos) << line;
        }
    }
    // The crowd still meets the world: one of the kept soldiers walks out and is seen leaving.
    crowd[5]->transform().SetPosition({50, 0, 0});
    EXPECT_TRUE(Has(Frame(w), "zone Exit s5"));
}
