#pragma once
// The state holder of one race level: the scene references the race needs (gates, gate
// triggers, panels, percentage labels, the racers, the race camera), the race counters and
// the level-end flag. It has no per-frame logic; the trigger rules, the player's heels, her
// slide driver and the rivals read and write its fields through `instance`. Its own
// operations open gate doors, reload or advance the level, nudge the race camera's height
// and switch the player's steering on or off (panel buttons bind them by name).
#include <vector>

#include "engine/engine.h"

namespace hs {

class Camera;
class Text;

class Game_Manager : public Component {
  public:
    // The live state holder of the current level: claimed on start by the first one that
    // finds it empty or destroyed (a second one in the same scene does not take over).
    static inline Ref<Game_Manager> instance;

    // The player's gate doors, in pairs: 0 and 1 gate 1, 2 and 3 gate 2, 4 and 5 gate 3.
    std::vector<Ref<GameObject>> Gates;
    Ref<GameObject> Trigger_Gate;   // gate 1's trigger; inactive until gate 1 unlocks
    Ref<GameObject> Trigger_Gate2;  // gate 2's trigger; inactive until gate 2 unlocks
    Ref<GameObject> ShoesGroup2;    // the next platform's pickups, shown after a gate entry
    int ShoesCounter = 0;           // heels since the last gate
    bool ShoesPickedUp = false;     // a heel was just taken: the player is lifted meanwhile
    int GatesCounter = 0;           // player gates unlocked, 0 to 3
    Ref<GameObject> LevelComplete_Panel;
    Ref<GameObject> LevelFialed_Panel;
    Ref<GameObject> DefaultCanvas;  // the in-play UI, hidden at either end of the level
    int YellowCounter = 0;          // the player's tally for bumps; never reset in a level
    int PurpleCounter = 0;          // the first rival's tally; reset when she falls
    int OrangeCounter = 0;          // the second rival's tally; reset when she falls
    Template AI_HeelsChunk;         // heap of heels left where a rival falls
    Ref<GameObject> AIHeelsPosition;
    bool FirstGateClear = false;  // the player has entered her first gate
    Ref<Text> GatePercent;
    Ref<Text> GatePercent2;
    Ref<Text> GatePercent3;
    Ref<GameObject> Player;  // the player character (dances on the stage)
    Ref<Text> CamHeightText;
    Ref<GameObject> AI1;  // the first rival
    Ref<GameObject> AI2;  // the second rival
    Ref<Camera> cam;      // the race camera, lowered after the win
    bool LevelCompleted = false;
    int HeelValue = 0;  // percentage points per heel, gate 1
    int GateValue = 0;
    int HeelValue2 = 0;
    int GateValue2 = 0;
    int HeelValue3 = 0;
    int GateValue3 = 0;
    int GateNumber = 0;    // times the player has left a gate trigger
    int CurrentScene = 0;  // build index recorded by NextLevel

    void Start() override;

    // Opens the doors of the gate that GatesCounter names and picks the slide behind it.
    void RemoveGate();
    // Loads and stores the next level; after the last level of the build, the first one.
    void NextLevel();
    void ResetLevel();
    void CameraZoomOut();
    void CameraZoomIN();
    void DisableMovement();
    void EnableMovement();

  private:
    void NudgeCameraHeight(float by);
    void SetPlayerSteering(bool on);
};

}  // namespace hs
