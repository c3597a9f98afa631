#pragma once
// Turns trigger contacts on the course into race events. A copy sits on every heel pickup,
// gate trigger, rival gate trigger and on the stage; what a contact means follows from two
// tags: the racer's ("Player", "Ai_Girl", "Ai_Girl2") and this object's own ("Yellow",
// "Purple", "Pink", "Gate", "AIGate", "Stage"). The rules count heels, fill the gate
// percentage labels, open gates, start the player's slide and end the level.
#include "engine/engine.h"

namespace hs {

class Collision_Detect : public Component {
  public:
    // 0: a player pickup that comes back 7 seconds after it was taken; any other value: gone
    // for the rest of the level.
    int Heels_Id = 0;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // Gate percentage labels: add one heel's points and show "<value>%"; a label is hidden
    // once its value is above 100.
    void GateChunkEnable_FirstPlatform();
    void GateChunkEnable_SecondPlatform();
    void GateChunkEnable_ThirdPlatform();

    // Delayed calls (scheduled on this component by name).
    void ShoesPickFalse();
    void ReSpawn_Player();
    void ReSpawn_AI();
    void Shoes2Activate();
    void LevelCompletedUI();

    // Bindable alternatives: a reduced pickup handler and a re-tag as a first-rival pickup.
    void TRG();
    void TagChangeOnHit();

  private:
    void PlayerTakesHeel();
    void PlayerEntersGate();
    void PlayerWins();
    void FirstRivalWins();
    void SecondRivalWins();
    template <class Rival>
    void RivalTakesHeel(Rival& rival, int& tally);
    template <class Rival>
    void RivalEntersGate(Rival& rival);
};

}  // namespace hs
