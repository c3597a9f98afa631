/*
 * Gives each test a freshly loaded squad world that advances only when the test steps it. SetUp
 * names the scene folder and Open loads scene 0 and runs one frame, so the AppConstants instance
 * that Spawn takes its template from is there. StandIn reads and writes one Allies list, through
 * the same squad helpers for joining and leaving.
 */
#include "squad_fixture.h"

#include "engine/animation/animator.h"
#include "engine/scene/asset_library.h"
#include "shooter/app_constants.h"
#include "shooter/squad.h"
#include "tests/support/test_component.h"

namespace hs::testing {

HS_TEST_COMPONENT_NAMED(StandIn, "SquadStandIn") {
    t.field("ModelMaterials", &StandIn::ModelMaterials);
    t.field("firing", &StandIn::firing);
    t.field("attacking", &StandIn::attacking);
    t.field("Target", &StandIn::Target);
}

void StandIn::Recruit(AllieSoldier& s, float radius) {
    // Worked out before the push_back, so the slot depends only on the allies already in the list.
    const Vector3 slot = squad::NextSlot(transform(), Allies, transform().position(), radius);
    s.MakeAllie(&gameObject(), slot, GetComponent<Animator>());
    Allies.push_back({&gameObject(), &s.gameObject(), &s});
}

void StandIn::GoodByeReceived(GameObject* g) {
    squad::Remove(Allies, g);
}

void SquadScene::SetUp() {
    w.SetSceneSource(AssetLibrary::Open(std::string(HS_TEST_DATA) + "/shooter/squad"));
    Open();
}

void SquadScene::Open() {
    w.LoadSceneNow(0);
    w.Step(kFrame);
    ASSERT_TRUE(AppConstants::Instance);
}

GameObject& SquadScene::Get(const std::string& path) {
    GameObject* go = w.Find(path);
    EXPECT_TRUE(go) << path;
    return *go;
}

AllieSoldier& SquadScene::Spawn(Vector3 at) {
    GameObject* go = w.Instantiate(AppConstants::Instance->AllieTemplate, at, kIdentity);
    EXPECT_TRUE(go);
    return *go->GetComponent<AllieSoldier>();
}

void SquadScene::Run(double seconds, float dt) {
    // The small slack stops rounding in the summed time from costing one step too many.
    const double until = w.time.timeD + seconds - 1e-9;
    while (w.time.timeD < until) w.Step(dt);
}

}  // namespace hs::testing
