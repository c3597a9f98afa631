#pragma once
// Rendering bookkeeping after Update, in game time: trails lay and drop points, particle
// effects advance their playback clock. It also keeps the cameras so the main camera is
// found without searching every component.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/world_system.h"

namespace hs {

class Camera;
class ParticleSystem;
class TrailRenderer;

class RenderDataSystem : public WorldSystem {
  public:
    explicit RenderDataSystem(World& world);

    void Register(TrailRenderer& trail);
    void Register(ParticleSystem& effect);
    void Register(Camera& camera);

    // The first enabled camera on an active object tagged "MainCamera", in the order the
    // cameras came to life.
    Camera* MainCamera() const;

    void PostUpdate(float dt) override;
    void BeforeDestroy() override;

  private:
    std::vector<Ref<TrailRenderer>> trails_;
    std::vector<Ref<ParticleSystem>> effects_;
    std::vector<Ref<Camera>> cameras_;
    bool sawDead_ = false;
};

}  // namespace hs
