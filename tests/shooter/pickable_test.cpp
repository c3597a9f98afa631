// Pickables through the frame loop on the squad fixture: untouchable for their first 2 s, and a
// pulse of their emission colour that starts at 0.1, later from 0, and ends with the object.
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "shooter/app_constants.h"
#include "squad_fixture.h"

using namespace hs;
using namespace hs::testing;

namespace {

struct Pickables : SquadScene {
    GameObject* gem = nullptr;
    void Drop(Vector3 at = {0, 3, -10}) {
        gem = w.Instantiate(AppConstants::Instance->PickableTemplates.at(0), at, kIdentity);
        ASSERT_TRUE(gem);
    }
    // The emission of material `i` in multiples of its own main colour.
    float Glow(size_t i = 0) {
        const Material& m = gem->GetComponent<MeshRenderer>()->materials.at(i);
        return m.GetColor("_EmissionColor").b / m.color.b;
    }
    bool Touchable() {
        std::vector<Collider*> found;
        Physics::OverlapSphere(w, gem->transform().position(), 0.2f, found);
        for (Collider* c : found)
            if (&c->gameObject() == gem) return true;
        return false;
    }
};

}  // namespace

TEST_F(Pickables, APickableCannotBeTouchedInItsFirstTwoSeconds) {
    Drop(Get("Player").transform().position() + Vector3{0, 1, 0});  // right under the player
    Run(1.95);
    EXPECT_FALSE(Touchable());
    Run(0.1);
    EXPECT_TRUE(Touchable());
}

TEST_F(Pickables, ThePulseRisesFromATenthFallsToNothingAndRisesAgainFromNothing) {
    Drop();
    std::vector<float> glow;  // once per frame: each step of the pulse waits 0.01 s
    for (int i = 0; i < 80; ++i) {
        w.Step(kFrame);
        glow.push_back(Glow());
        // Every material follows its own colour by the same factor.
        EXPECT_NEAR(Glow(1), glow.back(), 1e-5);
    }
    // First rise: 0.1 .. 1.9; fall: 2.0 .. 0.1; the next rise starts at 0.
    ASSERT_GE(glow.size(), 59u);
    for (int k = 0; k < 19; ++k) EXPECT_NEAR(glow[k], 0.1f * (k + 1), 1e-4) << k;
    for (int k = 0; k < 20; ++k) EXPECT_NEAR(glow[19 + k], 2.0f - 0.1f * k, 1e-4) << k;
    for (int k = 0; k < 20; ++k) EXPECT_NEAR(glow[39 + k], 0.1f * k, 1e-4) << k;
    EXPECT_NEAR(glow[59], 2.0f, 1e-4);
}

TEST_F(Pickables, DeactivationEndsThePulseForGood) {
    Drop();
    Run(0.2);
    gem->SetActive(false);
    const float frozen = Glow();
    Run(0.5);
    EXPECT_EQ(Glow(), frozen);
    gem->SetActive(true);
    Run(0.5);
    EXPECT_EQ(Glow(), frozen);
}
