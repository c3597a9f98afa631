// A NavMeshAgent that has arrived and is asked for the same point every frame, as followers
// are: it stays exactly where it is, answers as an agent with a fresh path to there would, and
// walks again as soon as the point or its own place changes.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/collider.h"

using namespace hs;

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct ArrivedAgent : ::testing::Test {
    World w;
    NavMeshAgent* agent = nullptr;

    void SetUp() override {
        GameObject* ground = w.CreateGameObject("Ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {20, 1, 20};
        ground->AddComponent<NavigationStatic>();
        w.system<NavigationSystem>()->Rebake();
        ASSERT_TRUE(w.system<NavigationSystem>()->hasMesh());
        GameObject* go = w.CreateGameObject("Follower");
        go->transform().SetPosition({-5, 0, 0});
        agent = go->AddComponent<NavMeshAgent>();
        agent->speed = 4;
    }
    // Asks for `target` before every frame, as a follower's update does; the seconds walked.
    float FollowUntilArrived(Vector3 target, float limit = 10) {
        float t = 0;
        do {
            EXPECT_TRUE(agent->SetDestination(target));
            w.Step(kDt);
            t += kDt;
        } while (agent->velocity() != Vector3(0, 0, 0) && t < limit);
        return t;
    }
    Vector3 Position() const { return agent->transform().position(); }
};

}  // namespace

TEST_F(ArrivedAgent, StaysPutWhileAskedForTheSamePointAndWalksAgainWhenThatChanges) {
    const Vector3 slot{-2, 0, 1};
    EXPECT_LT(FollowUntilArrived(slot), 5.0f);
    ASSERT_LT(glm::length(Position() - slot), 0.05f);
    const Vector3 reached = Position();
    const Vector3 destination = agent->destination();

    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(agent->SetDestination(slot));
        EXPECT_TRUE(agent->hasPath()) << "a path to where it stands";
        EXPECT_LE(agent->remainingDistance(), 1e-3f);
        EXPECT_EQ(agent->destination(), destination);
        w.Step(kDt);
        EXPECT_EQ(Position(), reached);
        EXPECT_EQ(agent->velocity(), Vector3(0, 0, 0));
        EXPECT_FALSE(agent->hasPath()) << "the step ends it again";
    }

    // A new slot: it walks there.
    const Vector3 next{1, 0, -2};
    FollowUntilArrived(next);
    EXPECT_LT(glm::length(Position() - next), 0.05f);

    // Pushed away by other code while asked for the same slot: it walks back.
    agent->transform().SetPosition({4, 0, 3});
    w.Step(kDt);
    ASSERT_GT(glm::length(Position() - next), 2.0f);
    FollowUntilArrived(next);
    EXPECT_LT(glm::length(Position() - next), 0.05f);

    // Warped: the same.
    agent->Warp({-6, 0, -6});
    FollowUntilArrived(next);
    EXPECT_LT(glm::length(Position() - next), 0.05f);
}
