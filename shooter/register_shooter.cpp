#include "shooter/register_shooter.h"

#include "engine/core/reflection.h"

namespace hs {

void RegisterFpsAutopilot();      // fps_autopilot.cpp
void RegisterShooterAutopilot();  // shooter_autopilot.cpp

void RegisterShooterTypes() {
    // the match
    HS_REGISTER_COMPONENT(AppConstants);
    HS_REGISTER_COMPONENT(GameManager);
    HS_REGISTER_COMPONENT(PredictionManager);
    // the soldiers
    HS_REGISTER_COMPONENT(Player);
    HS_REGISTER_COMPONENT(FPSPlayer);
    HS_REGISTER_COMPONENT(AllieSoldier);
    HS_REGISTER_COMPONENT(Enemy);
    HS_REGISTER_COMPONENT(FieldOfView);
    HS_REGISTER_COMPONENT(DetectionZone);
    HS_REGISTER_COMPONENT(BulletBehavior);
    HS_REGISTER_COMPONENT(TriggerMiddleMan);
    HS_REGISTER_COMPONENT(RayCst_Test);
    // pickables
    HS_REGISTER_COMPONENT(Pickable);
    HS_REGISTER_COMPONENT(PickableEffect);
    // cameras
    HS_REGISTER_COMPONENT(ARPGCameraController);
    HS_REGISTER_COMPONENT(CamSmoothFollow);
    HS_REGISTER_COMPONENT(FPSCamManager);

    // Asked in this order after each scene load; the first whose scene it is drives it.
    RegisterFpsAutopilot();
    RegisterShooterAutopilot();
}

}  // namespace hs
