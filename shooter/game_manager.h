#pragma once
// The match manager of a scene (race levels carry one too): the game mode, the start
// button and the frozen time before it, the stream of free soldiers, the rewards fallen
// enemies leave, the end panels, restart and mode switch, and the camera tuning panel.
#include <string>
#include <vector>

#include "engine/engine.h"
#include "shooter/game_modes.h"

namespace hs {

class Text;
class ARPGCameraController;

class GameManager : public Component {
  public:
    static inline Ref<GameManager> Instance;  // set on creation

    Ref<Text> CamsOffset;           // readout of the orbit camera's framing
    Ref<ARPGCameraController> _cf;  // the orbit camera on the main camera, found on start
    bool spawnAllowed = true;       // lets the free-soldier stream run
    GameModes GameMode = GameModes::TPS;
    bool gameStarted = false;       // play has begun; steering waits for it
    Ref<GameObject> GameOverPanel;  // shown at victory
    Ref<GameObject> GameEndPanel;   // shown at defeat
    // Instance ids of the objects at whose place a reward was already generated.
    std::vector<int> ConvertedToAllieIds;
    std::vector<int> ConvertedToPickableIds;
    int FrameCount = 0;  // fixed steps since the scene started

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    // Buttons of the scene.
    void StartAction();
    void Restart();
    void OtherMode();
    void IncHeight();
    void DecHeight();
    void IncDistance();
    void DecDistance();
    void IncXAngle();
    void DecXAngle();

    // A fallen enemy's reward at its place; a second request for the same object is ignored.
    void GenerateAllie(Transform& pos);
    void GeneratePickable(Transform& pos);
    // true shows the defeat panel, false the victory panel.
    void ShowUIPanels(bool pan);

  private:
    Routine SpawnRandomAllies();
    Routine CreateAllie(Vector3 pos);
    Routine CreatePickable(Vector3 pos);
    void RefreshCameraReadout();
    void NudgeDistance(float by);
    void NudgeXAngle(float by);

    std::string readout_;  // reused every frame
    // Restart or the mode switch asked for another scene: time stays frozen for it.
    bool leavingScene_ = false;
};

}  // namespace hs
