// Allied soldiers through the frame loop on the squad fixture: recruitment, following,
// mirroring, facing, fire discipline, orders, contacts, hits, the flash and the two deaths.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/tween/tween_animation.h"
#include "shooter/allie_soldier.h"
#include "shooter/bullet_behavior.h"
#include "shooter/squad.h"
#include "squad_fixture.h"

using namespace hs;
using namespace hs::testing;

namespace {

// The squad scene with ways to place soldiers and count what they set off. The ids of the bullets
// seen stay in one set for the whole test and are not kept per soldier, so the shot counts hold
// for one shooter per test.
struct Allies : SquadScene {
    // A free soldier at `at`, through its first frame, recruited by `leader` (none: stays free).
    AllieSoldier& Soldier(Vector3 at, const char* leader = "Player") {
        // The frame before recruiting lets the soldier start first, as one standing free in the
        // level would have.
        AllieSoldier& s = Spawn(at);
        w.Step(kFrame);
        if (leader) Leader(leader).Recruit(s);
        return s;
    }
    // Shots in flight fired by `s`, remembered across calls by their ids.
    size_t ShotsBy(const AllieSoldier& s) {
        std::vector<BulletBehavior*> shots;
        w.FindObjectsOfType(shots);
        for (BulletBehavior* b : shots)
            if (b->ParentGo.get() == &s.gameObject()) seen_.insert(b->GetInstanceID());
        return seen_.size();
    }
    // Looks for bullets after every frame, since one fired and gone between two looks would be
    // missed. The result is the running total, not the shots of this stretch: a second call that
    // returns the same number means no shot was added.
    size_t RunCountingShots(const AllieSoldier& s, double seconds) {
        const double until = w.time.timeD + seconds - 1e-9;
        while (w.time.timeD < until) {
            w.Step(kFrame);
            ShotsBy(s);
        }
        return seen_.size();
    }
    int Bursts() {
        int n = 0;
        // Empty slots and objects already marked for destruction can still be in the list, so both
        // are passed over.
        for (auto& o : w.objects())
            if (o && o->name == "Burst" && !o->isMarkedForDestroy()) ++n;
        return n;
    }

  private:
    // Ids instead of pointers, because a bullet may be destroyed while its shot must still count.
    std::set<int> seen_;
};

bool SameRotation(const Quaternion& a, const Quaternion& b) {
    // A quaternion and its negation are the same rotation, hence the absolute value. The product
    // is the cosine of half the angle between the two, so 0.9999 lets them differ by about 1.6
    // degrees.
    return std::abs(glm::dot(a, b)) > 0.9999f;
}

}  // namespace

TEST_F(Allies, RecruitmentDressesTheSoldierInItsLeadersColoursAndJoinsTheSquad) {
    AllieSoldier& s = Soldier({-6, 0, 4}, nullptr);
    EXPECT_TRUE(s.IsSingle());
    EXPECT_TRUE(s.GetAllies().empty());
    EXPECT_EQ(s.GetParent(), nullptr);
    const int burstsBefore = Bursts();
    Leader("Player").Recruit(s);

    EXPECT_FALSE(s.IsSingle());
    EXPECT_EQ(s.gameObject().tag, "Partner");
    EXPECT_EQ(s.GetParent(), &Get("Player"));
    EXPECT_TRUE(s.GetComponent<SphereCollider>()->enabled());
    EXPECT_EQ(s.GetComponent<TweenAnimation>(), nullptr);
    EXPECT_FLOAT_EQ(s.transform().position().y, 0.2f);
    EXPECT_EQ(Bursts(), burstsBefore + 1);
    // The model shows the leader's materials (its outline stays); the trail the main one.
    std::vector<std::string> shown;
    for (const Material& m : s.smr->materials) shown.push_back(m.name);
    EXPECT_EQ(shown, (std::vector<std::string>{"WhiteTrim", "Outline", "PlayerBlue"}));
    EXPECT_EQ(s.GetComponent<TrailRenderer>()->materials.at(0).name, "PlayerBlue");
    EXPECT_EQ(s.GetMainMaterial()->name, "PlayerBlue");
    // Its squad is the leader's own list, itself included.
    EXPECT_EQ(&s.GetAllies(), &Leader("Player").Allies);
    ASSERT_EQ(s.GetAllies().size(), 1u);
    EXPECT_EQ(s.GetAllies()[0].AllieObject.get(), &s.gameObject());
    EXPECT_FALSE(s.IsFiring());
    EXPECT_EQ(s.LookingAtSomething(), nullptr);
}

TEST_F(Allies, ASoldierRecruitedInItsFirstSecondIsTaggedAllieAgainButKeepsItsLeader) {
    AllieSoldier& s = Soldier({-6, 0, 4}, nullptr);
    // The tag changes when the soldier is about one second old, not one second after recruiting.
    // Recruited at 0.5 s, it still reads Partner at 0.95 s and reads Allie at 1.05 s. Leader and
    // squad membership stay as they were, so the tag alone does not tell whether a soldier has a
    // leader.
    Run(0.5);
    Leader("Player").Recruit(s);
    EXPECT_EQ(s.gameObject().tag, "Partner");
    Run(0.45);
    EXPECT_EQ(s.gameObject().tag, "Partner");
    Run(0.1);
    EXPECT_EQ(s.gameObject().tag, "Allie");
    EXPECT_EQ(s.Parent.get(), &Get("Player"));
    EXPECT_FALSE(s.IsSingle());
}

TEST_F(Allies, FollowersKeepTheirBearingOneLeaderUnitFromTheLeader) {
    Get("Player").transform().SetEulerAngles({0, 90, 0});
    AllieSoldier& s = Soldier({-6, 0, 6});
    const Vector3 leader = Get("Player").transform().position();
    // The bearing is the direction in the world from the leader to where the soldier stood at
    // recruiting; the leader's quarter turn must not rotate it.
    const Vector3 bearing = glm::normalize(Vector3{-6, 0, 6} - leader);
    w.Step(kFrame);
    EXPECT_FLOAT_EQ(s._nma->speed, 30);
    Run(3);
    const Vector3 offset = s.transform().position() - leader;
    // Height is left out, as only the distance on the ground counts. After three seconds the
    // soldier should hold about 1 unit, and 0.95 as a cosine allows some 18 degrees off the
    // bearing.
    EXPECT_NEAR(glm::length(Vector3{offset.x, 0, offset.z}), 1, 0.25);
    EXPECT_GT(glm::dot(glm::normalize(Vector3{offset.x, 0, offset.z}), bearing), 0.95f);
}

TEST_F(Allies, MirrorsTheLeadersAnimatorButNotItsTriggers) {
    AllieSoldier& s = Soldier({1, 0, 0});
    Animator& lead = *Get("Player").GetComponent<Animator>();
    lead.SetFloat("Speed", 0.5f);
    lead.SetFloat("Lean", 0.25f);
    lead.SetBool("IsAiming", true);
    lead.SetBool("Crouch", true);
    lead.SetInteger("Celebration", 2);
    lead.SetTrigger("IsDead");
    const float ownSpeed = glm::length(s._nma->velocity());  // as the next update reads it
    w.Step(kFrame);
    Animator& own = *s._animsController;
    EXPECT_FLOAT_EQ(own.GetFloat("Speed"), 0.5f + ownSpeed);
    EXPECT_FLOAT_EQ(own.GetFloat("Lean"), 0.25f);
    EXPECT_TRUE(own.GetBool("IsAiming"));
    EXPECT_TRUE(own.GetBool("Crouch"));
    EXPECT_EQ(own.GetInteger("Celebration"), 2);
    // A mirrored trigger would play the soldier's death while it is alive.
    EXPECT_FALSE(own.GetBool("IsDead"));
    // A soldier under attack aims whatever its leader does.
    lead.SetBool("IsAiming", false);
    s.UnderAttack = true;
    w.Step(kFrame);
    EXPECT_TRUE(own.GetBool("IsAiming"));
}

TEST_F(Allies, FiresOnlyWhileItsLeaderFiresAndFacesWhereTheLeaderAims) {
    AllieSoldier& s = Soldier({-3, 0, -3});
    StandIn& leader = Leader("Player");
    GameObject& enemy = Get("Enemy");
    // Engaged twice over: an order and a hit. The leader aims but does not fire.
    s.Attack(nullptr, &enemy.transform(), enemy.GetComponent<StandIn>());
    s.Health = 1000;
    s.TakeHit(&Get("Enemy2"));
    leader.attacking = true;
    leader.Target = &enemy;
    // Under orders, under attack and with its leader aiming, it still holds its fire as long as
    // the leader does.
    EXPECT_EQ(RunCountingShots(s, 1), 0u);
    const Vector3 toEnemy = glm::normalize(enemy.transform().position() - s.transform().position());
    EXPECT_GT(glm::dot(s.transform().forward(), toEnemy), 0.999f);

    leader.firing = true;
    // Gaps of 0.1 to 0.2 s make 5 to 10 shots in a second; the bounds leave one more on either
    // side for how the first gap and the frames fall.
    const size_t fired = RunCountingShots(s, 1);
    EXPECT_GE(fired, 4u);  // one every 0.1 to 0.2 s
    EXPECT_LE(fired, 11u);

    leader.firing = false;
    EXPECT_EQ(RunCountingShots(s, 1), fired);
    // A leader that neither aims nor looks: the soldier takes its rotation.
    leader.attacking = false;
    Get("Player").transform().SetEulerAngles({0, 135, 0});
    w.Step(kFrame);
    EXPECT_TRUE(SameRotation(s.transform().rotation(), Get("Player").transform().rotation()));
}

TEST_F(Allies, WhenItsEnemyDiesOrVanishesTheSoldierStandsDown) {
    for (bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "enemy destroyed" : "enemy dead");
        Open();
        AllieSoldier& s = Soldier({-3, 0, -3});
        AllieSoldier& foe = Soldier({12, 0, -3}, "Enemy");
        s.Attack(nullptr, &foe.transform(), &foe);
        s.UnderAttack = true;
        // Turned away from where the soldier faces, so that sharing this rotation at the end shows
        // it has gone back to following.
        Get("Player").transform().SetEulerAngles({0, 60, 0});
        Run(0.3);
        EXPECT_TRUE(s.InAttackMode);
        s._animsController->SetBool("IsAiming", true);
        // Two ways to lose the enemy. A fallen foe stays in the scene for a second, longer than
        // the 0.3 s run here, so the soldier must notice that it is dead; a destroyed one leaves
        // no object to ask.
        if (destroyed)
            w.Destroy(&foe.gameObject());
        else
            foe.DieWithParent();
        Run(0.3);
        EXPECT_FALSE(s.UnderAttack);
        EXPECT_FALSE(s.InAttackMode);
        EXPECT_FALSE(s.ParentsAssignedTarget.IsSet());
        EXPECT_FALSE(s.ParentEnemyInstinct.IsSet());
        EXPECT_FALSE(s._animsController->GetBool("IsAiming"));
        EXPECT_TRUE(SameRotation(s.transform().rotation(), Get("Player").transform().rotation()));
    }
}

TEST_F(Allies, AnEngagedSoldierIgnoresItsLeadersCallForHelp) {
    struct Row {
        const char* state;
        bool answers;
    };
    const Row rows[] = {
        {"idle", true}, {"under attack", false}, {"ordered", false}, {"dead", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        Open();
        AllieSoldier& s = Soldier({-3, 0, -3});
        GameObject& other = Get("Enemy2");
        // A std::string, so that == compares the text and not the addresses of the literals.
        const std::string state = row.state;
        if (state == "under attack") s.UnderAttack = true;
        if (state == "ordered")
            s.Attack(nullptr, &other.transform(), other.GetComponent<StandIn>());
        if (state == "dead") s.DieWithParent();
        GameObject& hitter = Get("Enemy");
        s.DefendParent(&hitter.transform());
        // Checked in both directions: an idle soldier must take the hitter as its target, and the
        // others must not, whether they already hold another target, as the ordered one does, or
        // none.
        EXPECT_EQ(s.ParentsAssignedTarget.get() == &hitter, row.answers);
        EXPECT_EQ(s.ParentEnemyInstinct.get() == hitter.GetComponent<StandIn>(), row.answers);
    }
}

TEST_F(Allies, HitsTurnTheSoldierOnTheShooterButNeverOnItsSquad) {
    struct Row {
        const char* hitter;
        bool costs;
        bool chasesHitter;  // the hitter stays its own target after the next frame
    };
    const Row rows[] = {
        {"foreign ally", true, true}, {"squad mate", false, false}, {"itself", false, false},
        {"own leader", true, false},   // hurts, but the leader is dropped as a target
        {"other leader", true, true},  // a stand-in "NPC": no combatant chosen, still the target
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hitter);
        Open();
        AllieSoldier& s = Soldier({-3, 0, -3});
        AllieSoldier& mate = Soldier({3, 0, -3});
        AllieSoldier& foreign = Soldier({12, 0, -3}, "Enemy");
        const std::string who = row.hitter;
        GameObject* hitter = who == "foreign ally" ? &foreign.gameObject()
                             : who == "squad mate" ? &mate.gameObject()
                             : who == "itself"     ? &s.gameObject()
                             : who == "own leader" ? &Get("Player")
                                                   : &Get("Enemy");
        s.TakeHit(hitter);
        EXPECT_EQ(s.Health < 30, row.costs);
        // A hit costs the DamageByHit of the soldier that is struck, so the amount does not depend
        // on who shot.
        EXPECT_FLOAT_EQ(30 - s.Health, row.costs ? static_cast<float>(s.DamageByHit) : 0);
        if (row.costs) {
            EXPECT_TRUE(s.UnderAttack);
            EXPECT_EQ(s.SelfAssignedEnemy.get(), hitter);
        }
        if (who == "foreign ally") {
            EXPECT_EQ(s.SelfEnemyInstinct.get(), &foreign);
        }
        if (who == "other leader") {
            EXPECT_EQ(s.SelfEnemyInstinct.get(), nullptr);
        }
        // Targets are sorted out in the next update rather than in TakeHit: the leader is accepted
        // as SelfAssignedEnemy at first and dropped one frame later, while a foreign shooter is
        // kept.
        w.Step(kFrame);
        EXPECT_EQ(s.SelfAssignedEnemy.get() == hitter, row.chasesHitter);
        if (who == "own leader") {
            EXPECT_FALSE(s.InAttackMode);
        }
    }
}

TEST_F(Allies, HostileCombatantsTouchingTheSoldierBecomeItsOwnTarget) {
    struct Row {
        const char* visitor;
        bool engages;
    };
    const Row rows[] = {
        {"Player", false},  // its leader
        {"Enemy", true},    // an enemy soldier
        {"mate", false},    // a squad mate
        {"foreign", true},  // an ally of another leader
        {"free", false},    // a free soldier
        {"Wall", false},    // scenery
        {"Enemy, no leader", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.visitor);
        Open();
        const std::string who = row.visitor;
        const bool free = who == "Enemy, no leader";
        AllieSoldier& s = Soldier({0, 0, -20}, free ? nullptr : "Player");
        if (free) s.GetComponent<SphereCollider>()->SetEnabled(true);  // so it can feel it
        GameObject* visitor = who == "mate"      ? &Soldier({-10, 0, 10}).gameObject()
                              : who == "foreign" ? &Soldier({10, 0, 10}, "Enemy").gameObject()
                              : who == "free"    ? &Soldier({-20, 0, 10}, nullptr).gameObject()
                              : who == "Enemy, no leader" ? &Get("Enemy")
                                                          : &Get(who);
        const Vector3 away = visitor->transform().position();
        // One unit away is within the soldier's reach. Contacts come from the physics step, which
        // need not fall in every frame, so two frames are run before looking.
        visitor->transform().SetPosition(s.transform().position() + Vector3{0, 0, 1});
        w.Step(kFrame);
        w.Step(kFrame);
        EXPECT_EQ(s.SelfAssignedEnemy.get() == visitor, row.engages);
        EXPECT_EQ(s.UnderAttack, row.engages);
        EXPECT_EQ(s.InAttackMode, row.engages);
        if (!row.engages) continue;
        // The threat ends; the held target brings attack mode back on the next frame.
        s.EndThreat();
        EXPECT_FALSE(s.InAttackMode);
        // EndThreat lowers attack mode for the moment but leaves the held target in place, so the
        // next update raises it again. It takes the visitor's leaving to end the threat for good.
        w.Step(kFrame);
        EXPECT_TRUE(s.InAttackMode);
        // Leaving the soldier's reach releases it.
        visitor->transform().SetPosition(away);
        w.Step(kFrame);
        w.Step(kFrame);
        EXPECT_FALSE(s.UnderAttack);
    }
}

TEST_F(Allies, ThirtyHealthAndTenToNineteenDamageDieOnTheSecondOrThirdHit) {
    std::vector<AllieSoldier*> squad;
    for (int i = 0; i < 12; ++i) squad.push_back(&Soldier({-20.0f + 3 * i, 0, -10}));
    StandIn& leader = Leader("Player");
    std::set<int> drawn;
    for (AllieSoldier* s : squad) {
        EXPECT_GE(s->DamageByHit, 10);
        EXPECT_LE(s->DamageByHit, 19);
        EXPECT_GE(s->firePower, 0.1f);
        EXPECT_LE(s->firePower, 0.2f);
        drawn.insert(s->DamageByHit);
        int hits = 0;
        // The cap of ten ends the loop with a failed count should a soldier not die.
        while (!s->Dead && hits < 10) {
            s->TakeHit(&Get("Enemy"));
            ++hits;
        }
        // 30 divided by the damage, rounded up in whole numbers: 10 gives 39 / 10 = 3 and 14 gives
        // 43 / 14 = 3, while 15 gives 44 / 15 = 2 and 19 gives 48 / 19 = 2.
        EXPECT_EQ(hits, (30 + s->DamageByHit - 1) / s->DamageByHit);
        EXPECT_TRUE(hits == 2 || hits == 3) << hits;
        // Fallen: out of the squad, no collider left, standing still.
        EXPECT_FALSE(squad::IsListed(leader.Allies, &s->gameObject()));
        std::vector<Collider*> colliders;
        // The true takes in colliders on inactive children, which would otherwise go unchecked.
        s->gameObject().GetComponentsInChildren(colliders, true);
        for (Collider* c : colliders) EXPECT_FALSE(c->enabled());
        EXPECT_TRUE(s->_nma->isStopped);
        const float health = s->Health;
        s->TakeHit(&Get("Enemy"));
        EXPECT_EQ(s->Health, health);  // the dead ignore hits
    }
    // Twelve soldiers drawing from ten values should show more than two of them; fewer would
    // suggest that the damage is fixed or shared instead of drawn for each soldier.
    EXPECT_GT(drawn.size(), 2u);
    EXPECT_TRUE(leader.Allies.empty());
}

TEST_F(Allies, KilledSoldiersVanishAfterThreeSecondsThoseFallenWithTheirLeaderAfterOne) {
    struct Row {
        const char* death;
        float linger;
        bool leavesSquad;
    };
    const Row rows[] = {{"hits", 3, true}, {"leader died", 1, false}, {"sacrifice", 3, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.death);
        Open();
        AllieSoldier& s = Soldier({-3, 0, -3});
        // Turns false once the object is destroyed. After the last run s refers to nothing, so the
        // checks there go through this reference.
        Ref<GameObject> body = &s.gameObject();
        const std::string death = row.death;
        const int bursts = Bursts();
        // Killing by hits takes two or three calls, so the chosen death is repeated until the
        // soldier counts as dead.
        while (!s.Dead) {
            if (death == "hits") s.TakeHit(&Get("Enemy"));
            if (death == "leader died") s.DieWithParent();
            if (death == "sacrifice") s.SacrificeHealthForParent();
        }
        EXPECT_EQ(Bursts(), bursts + (death == "sacrifice" ? 0 : 1));
        EXPECT_EQ(s.Health <= 0, true);
        EXPECT_FALSE(s.UnderAttack);
        EXPECT_TRUE(s._animsController->GetBool("IsDead"));
        // A soldier fallen with its leader stays on the list; the other two deaths take it off at
        // once.
        EXPECT_EQ(squad::IsListed(Leader("Player").Allies, body.get()), !row.leavesSquad);
        // The checks sit 0.05 s before and after the due time: 2.95 and 3.05 s, or 0.95 and 1.05 s
        // when the leader died.
        Run(row.linger - 0.05);
        EXPECT_TRUE(body);
        Run(0.1);
        EXPECT_FALSE(body);
    }
}

TEST_F(Allies, AHitFlashesTheModelInExactlyOneRenderedFrame) {
    struct Row {
        const char* leader;
        Color flash;
    };
    const Row rows[] = {{"Player", {255, 0, 0, 0.3f}}, {"Enemy", {255, 187, 147, 0.3f}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.leader);
        Open();
        AllieSoldier& s = Soldier({-3, 0, -3}, row.leader);
        s.Health = 1000;
        w.Step(kFrame);
        std::vector<bool> flashed;  // one entry per rendered frame
        // The colours are read at render time, because what counts is the picture shown; a look
        // after the step would depend on when the flash is taken back. The outline is skipped, as
        // it does not take the flash colour.
        w.onRender = [&] {
            bool all = true;
            for (const Material& m : s.smr->materials)
                if (m.name != "Outline") all = all && m.color == row.flash;
            flashed.push_back(all);
        };
        const Color own = s.smr->materials.at(0).color;
        // Five frames are rendered. The first hit shows in frame 1; the second comes while that
        // flash winds down and adds nothing to frame 2, and frame 3 is plain too; the third hit
        // flashes in frame 4, and frame 5 is back to normal. The health of 1000 keeps three hits
        // from killing the soldier.
        s.TakeHit(&Get("Enemy2"));
        w.Step(kFrame);
        s.TakeHit(&Get("Enemy2"));  // while the flash is still winding down: none
        w.Step(kFrame);
        w.Step(kFrame);
        s.TakeHit(&Get("Enemy2"));
        w.Step(kFrame);
        w.Step(kFrame);
        EXPECT_EQ(flashed, (std::vector<bool>{true, false, false, true, false}));
        EXPECT_EQ(s.smr->materials.at(0).color, own);
        // The callback holds references to this round's soldier and list, so it must be gone
        // before they are.
        w.onRender = nullptr;
    }
}

TEST_F(Allies, GoodByeOnAnAlliedSoldierIsAnErrorLineAndChangesNothing) {
    std::vector<std::string> errors;
    w.log().AddSink([&](LogLevel level, const std::string& text) {
        if (level == LogLevel::Error) errors.push_back(text);
    });
    AllieSoldier& s = Soldier({-3, 0, -3});
    AllieSoldier& mate = Soldier({3, 0, -3});
    // Called through the interface, as code that knows the soldier merely as a blast target would
    // do.
    IBlastTarget& contract = s;
    EXPECT_NO_THROW(contract.GoodByeReceived(&mate.gameObject()));
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(Leader("Player").Allies.size(), 2u);
    w.Step(kFrame);
    EXPECT_FALSE(s.Dead);
}
