/*
 * Runs a match by setting the world's time scale every frame, while buttons and fallen enemies act
 * on shared state in between. Start looks up the orbit camera and launches the spawn routine,
 * which loops on its own until the soldier is gone or spawning is switched off. StartAction sets
 * gameStarted, which Update reads to keep time running, and leavingScene_ makes Update stand back
 * once another scene was asked for. The distance and angle buttons write to AppConstants and the
 * camera together, and the next Update shows the result in the readout.
 */
#include "shooter/game_manager.h"

#include <algorithm>

#include "app/number_text.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"
#include "shooter/app_constants.h"
#include "shooter/cameras/arpg_camera_controller.h"
#include "shooter/fps_player.h"
#include "shooter/player.h"

namespace hs {

HS_COMPONENT(GameManager) {
    t.field("CamsOffset", &GameManager::CamsOffset);
    t.field("_cf", &GameManager::_cf);
    t.field("spawnAllowed", &GameManager::spawnAllowed);
    t.field("GameMode", &GameManager::GameMode);
    t.field("gameStarted", &GameManager::gameStarted);
    t.field("GameOverPanel", &GameManager::GameOverPanel);
    t.field("GameEndPanel", &GameManager::GameEndPanel);
    t.field("ConvertedToAllieIds", &GameManager::ConvertedToAllieIds);
    t.field("ConvertedToPickableIds", &GameManager::ConvertedToPickableIds);
    t.field("FrameCount", &GameManager::FrameCount);
    t.op("StartAction", &GameManager::StartAction);
    t.op("Restart", &GameManager::Restart);
    t.op("OtherMode", &GameManager::OtherMode);
    t.op("IncHeight", &GameManager::IncHeight);
    t.op("DecHeight", &GameManager::DecHeight);
    t.op("IncDistance", &GameManager::IncDistance);
    t.op("DecDistance", &GameManager::DecDistance);
    t.op("IncXAngle", &GameManager::IncXAngle);
    t.op("DecXAngle", &GameManager::DecXAngle);
}

namespace {

// The arena rectangle free soldiers arrive in: whole x from -123 to -6 and z from -50 to 63
// (whole-number draws never reach their upper bound).
constexpr int kSpawnMinX = -123, kSpawnEndX = -5;
constexpr int kSpawnMinZ = -50, kSpawnEndZ = 64;
constexpr float kAllieHeight = 1;
constexpr float kPickableHeight = 3;
constexpr float kSpawnInterval = 3.5f;
// The two framings of a tuning pair stay this far apart once a button was pressed.
constexpr float kFramingSpread = 10;

// Null when there is no main camera or it carries no orbit controller, so callers test the result.
ARPGCameraController* MainOrbitCamera(World& world) {
    Camera* cam = Camera::main(world);
    return cam ? cam->GetComponent<ARPGCameraController>() : nullptr;
}

}  // namespace

void GameManager::Awake() {
    Instance = this;
}

void GameManager::Start() {
    // Looked up once: the tuning buttons and the readout keep to this camera even if another
    // becomes the main one later.
    _cf = MainOrbitCamera(world());
    ConvertedToAllieIds.clear();
    StartRoutine(SpawnRandomAllies());
}

void GameManager::Update() {
    if (leavingScene_) return;
    float& timeScale = world().time.timeScale;
    // First-person play has no start gate: time is set to 1 every frame, whatever gameStarted
    // says, and the readout is left alone.
    if (GameMode == GameModes::FPS) {
        timeScale = 1;
        return;
    }
    // Play stays frozen until the start button; afterwards nothing may slow it down.
    if (gameStarted) {
        // Only raises a slowed or stopped clock; a scale above 1 stays as it is.
        if (timeScale < 1) timeScale = 1;
    } else {
        timeScale = 0;
    }
    RefreshCameraReadout();
}

// Distance and angle are rounded, height is not: 10.4, 45 and 1.5 read "Distance : 10 , X Angle :
// 45 , Height : 1.5".
void GameManager::RefreshCameraReadout() {
    if (!CamsOffset || !_cf) return;
    readout_.assign("Distance : ");
    AppendNumber(readout_, Mathf::Round(_cf->startingDistance));
    readout_.append(" , X Angle : ");
    AppendNumber(readout_, Mathf::Round(_cf->camXAngle));
    readout_.append(" , Height : ");
    AppendNumber(readout_, _cf->targetHeight);
    // The label is written only when its text differs, so an unchanged framing costs no
    // assignment.
    if (CamsOffset->text != readout_) CamsOffset->text = readout_;
}

void GameManager::FixedUpdate() {
    FrameCount += 1;
}

void GameManager::StartAction() {
    gameStarted = true;
    world().time.timeScale = 1;
    if (ARPGCameraController* orbit = MainOrbitCamera(world())) orbit->SetEnabled(true);
}

// Both loads leave time frozen; the next scene's own manager starts it again.
void GameManager::Restart() {
    // Set along with the frozen time, or an Update before the scene changes could put the scale
    // back to 1.
    leavingScene_ = true;
    world().time.timeScale = 0;
    world().LoadScene(world().GetActiveScene().buildIndex);
}

void GameManager::OtherMode() {
    World& w = world();
    leavingScene_ = true;
    w.time.timeScale = 0;
    const int count = w.sceneCountInBuildSettings();
    if (count <= 0) return;
    // Wraps past the last scene: with 4 scenes, index 3 leads to (3 + 1) % 4 = 0. The check above
    // keeps the modulo from dividing by zero.
    w.LoadScene((w.GetActiveScene().buildIndex + 1) % count);
}

// Height is changed on the camera alone and has no bounds here, so it can go below zero.
void GameManager::IncHeight() {
    if (_cf) _cf->targetHeight += 1;
}

void GameManager::DecHeight() {
    if (_cf) _cf->targetHeight -= 1;
}

void GameManager::IncDistance() {
    NudgeDistance(+1);
}

void GameManager::DecDistance() {
    NudgeDistance(-1);
}

void GameManager::IncXAngle() {
    NudgeXAngle(+1);
}

void GameManager::DecXAngle() {
    NudgeXAngle(-1);
}

// The camera jumps to the start framing; the player's movement eases it from there.
void GameManager::NudgeDistance(float by) {
    AppConstants* k = AppConstants::Instance.get();
    if (!k) return;
    k->DistanceMin += by;
    // The minimum leads and the maximum is derived from it: a minimum of 10 raised by 1 gives 11
    // and 21, and the camera goes to 11.
    k->DistanceMax = k->DistanceMin + kFramingSpread;
    if (_cf) _cf->startingDistance = k->DistanceMin;
}

void GameManager::NudgeXAngle(float by) {
    AppConstants* k = AppConstants::Instance.get();
    if (!k) return;
    k->xAngleMax += by;
    // Here the maximum leads, the reverse of the distance pair: 45 raised by 1 gives 46 with a
    // minimum of 36, and the camera takes 46.
    k->xAngleMin = k->xAngleMax - kFramingSpread;
    if (_cf) _cf->camXAngle = k->xAngleMax;
}

void GameManager::ShowUIPanels(bool pan) {
    Ref<GameObject>& panel = pan ? GameEndPanel : GameOverPanel;
    if (panel) panel->SetActive(true);
}

void GameManager::GenerateAllie(Transform& pos) {
    const int id = pos.gameObject().GetInstanceID();
    if (std::find(ConvertedToAllieIds.begin(), ConvertedToAllieIds.end(), id) !=
        ConvertedToAllieIds.end())
        return;
    // Recorded before the spawn is tried, so an object whose reward could not be created is not
    // tried again.
    ConvertedToAllieIds.push_back(id);
    // Spawns within this call, while the caller's object still exists.
    StartRoutine(CreateAllie(pos.position()));
}

// Keeps its own id list, so a reward of the other kind for the same object does not block this
// one.
void GameManager::GeneratePickable(Transform& pos) {
    const int id = pos.gameObject().GetInstanceID();
    if (std::find(ConvertedToPickableIds.begin(), ConvertedToPickableIds.end(), id) !=
        ConvertedToPickableIds.end())
        return;
    ConvertedToPickableIds.push_back(id);
    StartRoutine(CreatePickable(pos.position()));
}

// Takes the position by value, since a routine that held a reference could outlive the fallen
// object. Only x and z are kept: a fall at (5, 0.2, 8) spawns at (5, 1, 8).
Routine GameManager::CreateAllie(Vector3 pos) {
    if (AppConstants* k = AppConstants::Instance.get())
        world().Instantiate(k->AllieTemplate, {pos.x, kAllieHeight, pos.z}, kIdentity);
    co_return;
}

Routine GameManager::CreatePickable(Vector3 pos) {
    AppConstants* k = AppConstants::Instance.get();
    // The first template is the one used; an empty list yields no reward.
    if (k && !k->PickableTemplates.empty())
        world().Instantiate(k->PickableTemplates.front(), {pos.x, kPickableHeight, pos.z},
                            kIdentity);
    co_return;
}

Routine GameManager::SpawnRandomAllies() {
    // The live third-person soldier if there is one, else the live first-person one.
    Ref<Player> player;
    // At most one of the two gets filled, and the choice is made once: a soldier that appears
    // later is not noticed.
    Ref<FPSPlayer> fpsPlayer;
    if (Player::Instance)
        player = Player::Instance;
    else if (FPSPlayer::Instance)
        fpsPlayer = FPSPlayer::Instance;
    else
        co_return;

    while (true) {
        // A soldier that has been destroyed meanwhile counts as gone.
        const bool playerDead =
            player.IsSet() ? !player || player->IsDead() : !fpsPlayer || fpsPlayer->IsDead();
        // Tested before each spawn and final: setting spawnAllowed again later does not revive the
        // stream.
        if (playerDead || !spawnAllowed) co_return;

        AppConstants* k = AppConstants::Instance.get();
        // Without the constants this round spawns nothing but still waits, so the stream carries
        // on once they exist.
        if (k) {
            Random& random = world().random();
            const int x = random.Range(kSpawnMinX, kSpawnEndX);
            const int z = random.Range(kSpawnMinZ, kSpawnEndZ);
            world().Instantiate(k->AllieTemplate,
                                {static_cast<float>(x), kAllieHeight, static_cast<float>(z)},
                                kIdentity);
        }
        co_await Wait(kSpawnInterval);
    }
}

}  // namespace hs
