// Shots through the frame loop on the squad fixture: who a shot hits, passes or simply ends
// on, its shooter's colour, its life span, and a shooter that vanishes while it flies.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"
#include "shooter/allie_soldier.h"
#include "shooter/app_constants.h"
#include "shooter/bullet_behavior.h"
#include "squad_fixture.h"

using namespace hs;
using namespace hs::testing;

namespace {

struct Shots : SquadScene {
    std::map<std::string, GameObject*> cast;

    // The scene's soldiers and scenery, plus two allies of the player, one of the enemy and a
    // free soldier, all through their first frame.
    void Cast() {
        for (const char* name : {"Player", "Enemy", "Enemy2", "Bare", "Wall", "Loot"})
            cast[name] = &Get(name);
        AllieSoldier& a = Spawn({-4, 0, -8});
        AllieSoldier& b = Spawn({4, 0, -8});
        AllieSoldier& c = Spawn({12, 0, -8});
        AllieSoldier& free = Spawn({-12, 0, -16});
        Leader("Player").Recruit(a);
        Leader("Player").Recruit(b);
        Leader("Enemy").Recruit(c);
        cast["allyA"] = &a.gameObject();
        cast["allyB"] = &b.gameObject();
        cast["allyC"] = &c.gameObject();
        cast["free"] = &free.gameObject();
        w.Step(kFrame);
    }
    // A shot by `shooter` from 1.5 units in front of `victim`, flying straight at it.
    Ref<GameObject> FireAt(GameObject& shooter, GameObject& victim) {
        const Vector3 p = victim.transform().position();
        return LaunchShot(shooter, {p.x, 1, p.z - 1.5f}, {0, 0, 1});
    }
    // Hits taken so far: counted by a stand-in, read from the health of an allied soldier.
    int HitsOn(GameObject& victim) {
        if (auto* s = victim.GetComponent<StandIn>()) return s->hits;
        if (auto* a = victim.GetComponent<AllieSoldier>()) return a->Health < 30 ? 1 : 0;
        return 0;
    }
};

}  // namespace

TEST_F(Shots, FriendOrFoeDecidesBetweenHitPassAndEnd) {
    struct Row {
        const char* what;
        const char* shooter;
        const char* victim;
        bool hit;
        bool fliesOn;
    };
    const Row rows[] = {
        {"the player's own body", "Player", "Player", false, true},
        {"an enemy's own body", "Enemy", "Enemy", false, true},
        {"an ally's own body", "allyA", "allyA", false, true},
        {"an ally at its player leader", "allyA", "Player", false, false},
        {"an ally at its enemy leader", "allyC", "Enemy", false, false},
        {"the player at an enemy", "Player", "Enemy", true, false},
        {"an enemy at the player", "Enemy", "Player", true, false},
        {"an enemy at another enemy", "Enemy", "Enemy2", true, false},
        {"an ally at a foreign leader", "allyA", "Enemy", true, false},
        {"an enemy's ally at the player", "allyC", "Player", true, false},
        {"an ally at a squad mate", "allyA", "allyB", false, true},
        {"an ally at a foreign ally", "allyA", "allyC", true, false},
        {"the player at its own ally", "Player", "allyA", true, false},
        {"an enemy at a player's ally", "Enemy", "allyA", true, false},
        {"a soldier tag without a combatant", "Player", "Bare", false, false},
        {"a wall", "Player", "Wall", false, false},
        {"a pickable", "Player", "Loot", false, false},
        {"a free soldier", "Player", "free", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Open();
        Cast();
        GameObject& shooter = *cast.at(row.shooter);
        GameObject& victim = *cast.at(row.victim);
        Ref<GameObject> shot = FireAt(shooter, victim);
        ASSERT_TRUE(shot);
        Run(0.3);
        EXPECT_EQ(HitsOn(victim), row.hit ? 1 : 0);
        if (auto* s = victim.GetComponent<StandIn>(); s && row.hit) {
            EXPECT_EQ(s->lastHitter.get(), &shooter);
        }
        EXPECT_EQ(static_cast<bool>(shot), row.fliesOn);
    }
}

TEST_F(Shots, AShotOfAVanishedShooterNeverHitsAndGoesOnTheNextFrame) {
    // One physics step per frame: the shot reaches the player's body in the first step and the
    // contact is reported in the second, the first one after the shooter is gone.
    for (bool shooterVanishes : {false, true}) {
        SCOPED_TRACE(shooterVanishes ? "shooter destroyed" : "shooter alive");
        Open();
        GameObject& enemy = Get("Enemy");
        StandIn& player = Leader("Player");
        Ref<GameObject> shot = LaunchShot(enemy, {0, 1, -0.9f}, {0, 0, 1});
        if (shooterVanishes) w.Destroy(&enemy);
        w.Step(0.02f);
        EXPECT_EQ(player.hits, 0);
        EXPECT_TRUE(shot);
        w.Step(0.02f);
        EXPECT_EQ(player.hits, shooterVanishes ? 0 : 1);
        EXPECT_FALSE(shot);
    }
}

TEST_F(Shots, AShotLivesThreeSecondsItsOwnTimerFiveAndNoneWithoutAShooter) {
    const Vector3 up{0, 1, 0};
    // Launched: one impulse of direction x BulletRange, then 3 s.
    Ref<GameObject> launched = LaunchShot(Get("Player"), {0, 5, -30}, up * 1.5f);
    ASSERT_TRUE(launched);
    EXPECT_EQ(launched->transform().rotation(), kIdentity);
    EXPECT_EQ(launched->GetComponent<BulletBehavior>()->ParentGo.get(), &Get("Player"));
    w.Step(kFrame);
    EXPECT_NEAR(launched->GetComponent<Rigidbody>()->velocity().y, 30, 1e-3);
    // Spawned by hand with a shooter but no timer: its own 5 s.
    Ref<GameObject> spare = w.Instantiate(AppConstants::Instance->Bullet, {5, 5, -30}, kIdentity);
    spare->GetComponent<BulletBehavior>()->ParentGo = &Get("Player");
    // Without a shooter: gone after its first update.
    Ref<GameObject> orphan = w.Instantiate(AppConstants::Instance->Bullet, {10, 5, -30}, kIdentity);
    w.Step(kFrame);
    EXPECT_FALSE(orphan);

    Run(2.9);
    EXPECT_TRUE(launched);
    Run(0.1);
    EXPECT_FALSE(launched);
    Run(1.95);
    EXPECT_TRUE(spare);
    Run(0.1);
    EXPECT_FALSE(spare);
}

TEST_F(Shots, AShotWearsItsShootersMainMaterialOnBodyAndTrail) {
    Cast();
    struct Row {
        const char* shooter;
        const char* material;
    };
    const Row rows[] = {
        {"Player", "PlayerBlue"},  // the first material without "white" in its name
        {"Enemy", "EnemyRed"},
        {"allyC", "EnemyRed"},  // an ally wears its leader's colours
        {"Pale", "ShotPlain"},  // nothing qualifies: the template's own look
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shooter);
        GameObject& shooter = cast.count(row.shooter) ? *cast[row.shooter] : Get(row.shooter);
        Ref<GameObject> shot = LaunchShot(shooter, {0, 5, -30}, {0, 1, 0});
        w.Step(kFrame);
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->GetComponent<MeshRenderer>()->materials.at(0).name, row.material);
        EXPECT_EQ(shot->GetComponent<TrailRenderer>()->materials.at(0).name, row.material);
    }
}

TEST_F(Shots, WithoutAShotTemplateNothingIsFiredAndOneErrorSaysWhy) {
    std::vector<std::string> errors;
    w.log().AddSink([&](LogLevel level, const std::string& text) {
        if (level == LogLevel::Error) errors.push_back(text);
    });
    AppConstants::Instance->Bullet = {};
    EXPECT_EQ(LaunchShot(Get("Player"), {0, 1, 0}, {0, 0, 1}), nullptr);
    EXPECT_EQ(LaunchShot(Get("Player"), {0, 1, 0}, {0, 0, 1}), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Bullet"), std::string::npos);
}
