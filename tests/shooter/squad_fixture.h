#pragma once
// The squad fixture (tests/data/shooter/squad): a scene with two leaders and scenery, the shot
// and free-soldier templates, and a stand-in combatant that records the hits it takes and
// answers the leader questions (firing, attacking, target) as a test sets them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "shooter/allie_soldier.h"
#include "shooter/blast_target.h"

namespace hs::testing {

class StandIn : public Component, public IBlastTarget {
  public:
    std::vector<Material> ModelMaterials;
    bool firing = false;     // IsFiring
    bool attacking = false;  // IsInAttackMode
    bool looking = false;    // LookingAtSomething answers the target while set
    Ref<GameObject> Target;  // GetAttackTarget
    std::vector<AllieSoldierInfo> Allies;
    int hits = 0;
    Ref<GameObject> lastHitter;

    // Recruits `s` the way a leader does: next slot, MakeAllie, then the list entry.
    void Recruit(AllieSoldier& s, float radius = 1);

    void Attack(Collider* = nullptr, Transform* = nullptr, IBlastTarget* = nullptr) override {}
    void TakeHit(GameObject* Hitter = nullptr) override {
        ++hits;
        lastHitter = Hitter;
    }
    bool IsDead() const override { return false; }
    bool IsUnderAttack() const override { return false; }
    bool IsInAttackMode() const override { return attacking; }
    void GoodByeReceived(GameObject* g) override;
    std::vector<AllieSoldierInfo>& GetAllies() override { return Allies; }
    GameObject* GetParent() const override { return nullptr; }
    GameObject* GetSelfSceneObject() const override { return &gameObject(); }
    GameObject* GetAttackTarget() const override { return Target.get(); }
    void TransferTriggerEvent(Collider&) override {}
    Transform* LookingAtSomething() const override {
        return looking && Target ? &Target->transform() : nullptr;
    }
    std::vector<Material>& GetMaterials() override { return ModelMaterials; }
    const Material* GetMainMaterial() const override { return MainMaterialOf(ModelMaterials); }
    bool IsFiring() const override { return firing; }
};

inline constexpr float kFrame = 1.0f / 60;

// The squad scene, loaded and through its first frame.
struct SquadScene : ::testing::Test {
    World w;
    void SetUp() override;
    void Open();
    GameObject& Get(const std::string& path);
    StandIn& Leader(const std::string& path) { return *Get(path).GetComponent<StandIn>(); }
    // A free soldier from the scene's template, standing at `at`.
    AllieSoldier& Spawn(Vector3 at);
    // Steps until `seconds` of game time have passed since the call.
    void Run(double seconds, float dt = kFrame);
};

}  // namespace hs::testing
