/*
 * Carries out the level-wide operations of a race: it announces the start, opens gates, changes or
 * reloads the level, nudges the camera height and switches steering. Start clears the end and win
 * flags, which are shared through Userprefs, and claims `instance`, through which the trigger
 * rules and the slide driver reach this object. RemoveGate expects GatesCounter to name the gate
 * already and passes the choice of slide on through PositionIndex. The zoom and movement
 * operations come in pairs, each pair sharing one private helper that does nothing when the
 * controller it needs is absent.
 */
#include "race/game_manager.h"

#include <string>

#include "app/ga_manager.h"
#include "app/level_manager.h"
#include "app/number_text.h"
#include "app/userprefs.h"
#include "engine/animation/animator.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"
#include "race/character_movements.h"
#include "race/gate_doors.h"
#include "race/player_ai_controller.h"
#include "race/shoes_controller.h"
#include "shooter/cameras/arpg_camera_controller.h"

namespace hs {

// The strings are the names that scenes and panel buttons refer to, so changing one here also
// means changing the scenes that use it.
HS_COMPONENT(Game_Manager) {
    t.field("Gates", &Game_Manager::Gates);
    t.field("Trigger_Gate", &Game_Manager::Trigger_Gate);
    t.field("Trigger_Gate2", &Game_Manager::Trigger_Gate2);
    t.field("ShoesGroup2", &Game_Manager::ShoesGroup2);
    t.field("ShoesCounter", &Game_Manager::ShoesCounter);
    t.field("ShoesPickedUp", &Game_Manager::ShoesPickedUp);
    t.field("GatesCounter", &Game_Manager::GatesCounter);
    t.field("LevelComplete_Panel", &Game_Manager::LevelComplete_Panel);
    t.field("LevelFialed_Panel", &Game_Manager::LevelFialed_Panel);
    t.field("DefaultCanvas", &Game_Manager::DefaultCanvas);
    t.field("YellowCounter", &Game_Manager::YellowCounter);
    t.field("PurpleCounter", &Game_Manager::PurpleCounter);
    t.field("OrangeCounter", &Game_Manager::OrangeCounter);
    t.field("AI_HeelsChunk", &Game_Manager::AI_HeelsChunk);
    t.field("AIHeelsPosition", &Game_Manager::AIHeelsPosition);
    t.field("FirstGateClear", &Game_Manager::FirstGateClear);
    t.field("GatePercent", &Game_Manager::GatePercent);
    t.field("GatePercent2", &Game_Manager::GatePercent2);
    t.field("GatePercent3", &Game_Manager::GatePercent3);
    t.field("Player", &Game_Manager::Player);
    t.field("CamHeightText", &Game_Manager::CamHeightText);
    t.field("AI1", &Game_Manager::AI1);
    t.field("AI2", &Game_Manager::AI2);
    t.field("cam", &Game_Manager::cam);
    t.field("LevelCompleted", &Game_Manager::LevelCompleted);
    t.field("HeelValue", &Game_Manager::HeelValue);
    t.field("GateValue", &Game_Manager::GateValue);
    t.field("HeelValue2", &Game_Manager::HeelValue2);
    t.field("GateValue2", &Game_Manager::GateValue2);
    t.field("HeelValue3", &Game_Manager::HeelValue3);
    t.field("GateValue3", &Game_Manager::GateValue3);
    t.field("GateNumber", &Game_Manager::GateNumber);
    t.field("CurrentScene", &Game_Manager::CurrentScene);
    t.op("RemoveGate", &Game_Manager::RemoveGate);
    t.op("NextLevel", &Game_Manager::NextLevel);
    t.op("ResetLevel", &Game_Manager::ResetLevel);
    t.op("CameraZoomOut", &Game_Manager::CameraZoomOut);
    t.op("CameraZoomIN", &Game_Manager::CameraZoomIN);
    t.op("DisableMovement", &Game_Manager::DisableMovement);
    t.op("EnableMovement", &Game_Manager::EnableMovement);
}

void Game_Manager::Start() {
    FirstGateClear = false;
    // PlayerAI_Controller records a win only while this flag is clear, so it has to be reset for
    // each new run.
    Userprefs::isGameEnd = false;
    Userprefs::isWin = false;
    GAManager::Instance()->NewDesignEvent(
        LevelEventId(world().GetActiveScene().buildIndex, LevelEvent::Start));
    if (!instance) instance = this;
}

void Game_Manager::RemoveGate() {
    const int gate = GatesCounter;
    // A count of 0, before the first unlock, or above 3 leaves both the slide choice and the doors
    // untouched.
    if (gate < 1 || gate > 3) return;
    // The slide behind the gate is the one the player will ride after entering it.
    if (PlayerAI_Controller::instance) PlayerAI_Controller::instance->PositionIndex = gate;
    OpenGateDoors(Gates, gate);
}

void Game_Manager::NextLevel() {
    World& w = world();
    CurrentScene = w.GetActiveScene().buildIndex;
    // With 6 scenes in the build, leaving index 4 gives 5, but leaving 5 gives 6, which is out of
    // range and wraps to kFirstLevelIndex. CurrentScene keeps the index of the level being left.
    int next = CurrentScene + 1;
    // After the last level the game starts over at the first one instead of asking for a
    // scene the build does not have.
    if (next >= w.sceneCountInBuildSettings()) next = kFirstLevelIndex;
    w.LoadScene(next);
    IPreferences& prefs = *w.services.prefs;
    prefs.SetInt(kLevelNumberKey, next);
    prefs.Save();
}

void Game_Manager::ResetLevel() {
    World& w = world();
    w.LoadScene(w.GetActiveScene().buildIndex);
    if (DefaultCanvas) DefaultCanvas->SetActive(true);
}

void Game_Manager::CameraZoomOut() {
    NudgeCameraHeight(1);
}

void Game_Manager::CameraZoomIN() {
    NudgeCameraHeight(-1);
}

void Game_Manager::NudgeCameraHeight(float by) {
    ARPGCameraController* orbit = ARPGCameraController::instance.get();
    if (!orbit) return;
    // Shifts the height the orbit camera aims for. After a win PlayerAI_Controller rewrites this
    // value on the race camera every frame, so a nudge there no longer lasts.
    orbit->targetHeight += by;
    if (CamHeightText) CamHeightText->text = NumberText(orbit->targetHeight);
}

void Game_Manager::DisableMovement() {
    SetPlayerSteering(false);
}

void Game_Manager::EnableMovement() {
    SetPlayerSteering(true);
}

// Looks for the steering on the object that carries Shoes_Controller. This switches the whole
// component and leaves AllowMove alone, so enabling it does not free a player whom a gate entry
// has stopped.
void Game_Manager::SetPlayerSteering(bool on) {
    if (!Shoes_Controller::instance) return;
    if (auto* steering = Shoes_Controller::instance->GetComponent<CharacterMovements>())
        steering->SetEnabled(on);
}

}  // namespace hs
