#pragma once
// The player's slide and stage driver. It takes the player character over whenever the
// joystick must not steer: on a slide it carries her from the slide's start point to its end
// point along an authored curve, grinds her heels down to nothing, lowers her body and lets two
// spark effects run along the rails, then hands steering back near the end of the slide. At the
// finish trigger it reports the level as complete and walks her onto the stage. Once the level
// is complete it lowers the race camera.
#include <vector>

#include "engine/engine.h"

namespace hs {

class ParticleSystem;

// One slide of the course: where it begins and where it ends.
// Scene form: {"startPoint": "Course/Slide1/Start", "endPoint": "Course/Slide1/End"}; either
// point may be left out or null (element 0 of a level's slides is never ridden).
struct SlideTargets {
    Ref<GameObject> startPoint;
    Ref<GameObject> endPoint;
};

template <>
struct Codec<SlideTargets> {
    static std::string Name() { return "slide {startPoint, endPoint}"; }
    static void Load(SlideTargets& v, const Json& j, LoadContext& ctx);
    static Json Dump(const SlideTargets& v);
};

class PlayerAI_Controller : public Component {
  public:
    bool GateOpend = false;  // she is on a slide (set by the gate rule)
    // The live slide driver, claimed on start when empty or destroyed.
    static inline Ref<PlayerAI_Controller> instance;
    // The slides; element PositionIndex is ridden (1, 2, 3 behind gates 1, 2, 3).
    std::vector<SlideTargets> slideTargets;
    int PositionIndex = 0;  // the slide to ride next; also picks the spark paths
    float Speed = 1;        // slide progress per second (1 / slide duration)
    // Maps slide progress 0..1 to how far along the slide she is.
    AnimationCurve movementCurve = AnimationCurve::Linear(0, 0, 1, 1);

  private:
    float movementTime = 0;            // slide progress 0..1
    float movementTimeOffset = 0.25f;  // the heels are ground this far ahead of the body

  public:
    // Sparks 1 and 2 run along the rails during every slide; 3 and 4 are only ever hidden.
    Ref<ParticleSystem> SparkParticles1;
    Ref<ParticleSystem> SparkParticles2;
    Ref<ParticleSystem> SparkParticles3;
    Ref<ParticleSystem> SparkParticles4;
    // Spark paths: pairs 1 and 2 on slide 1, 3 and 4 on slide 2, 5 and 6 on slide 3.
    Ref<GameObject> ParticleStartPos, ParticleEndPos;
    Ref<GameObject> ParticleStartPos2, ParticleEndPos2;
    Ref<GameObject> ParticleStartPos3, ParticleEndPos3;
    Ref<GameObject> ParticleStartPos4, ParticleEndPos4;
    Ref<GameObject> ParticleStartPos5, ParticleEndPos5;
    Ref<GameObject> ParticleStartPos6, ParticleEndPos6;
    Ref<GameObject> StagePosition;  // the spot on the stage she walks to
    bool MoveToStage = false;       // she is walking to the stage
    // Seconds since the level was completed (drives the camera lowering). Hides
    // Component::time(): the world's clock stays reachable as world().time.
    float time = 0;

  private:
    // Shoe scales and body lift of the frame before the slide began.
    Vector3 shoeScale1{1, 1, 1};
    Vector3 shoeScale2{1, 1, 1};
    float navMeshBaseOffset = 0;

  public:
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

    float GetCurveValue() const;           // movementCurve at movementTime
    float GetCurveValueParticles() const;  // movementCurve at movementTime x 1.12
    void MoveTowardsStage();

  private:
    void LowerCamera(float t);
    void Slide(float t);
    void PlaceSparks();
    void GrindHeels();
    void EndSlide();
    void RecordHeels();
    // The slide being ridden, or nullptr (with one error line per slide) when the level lacks it.
    const SlideTargets* CurrentSlide();

    bool reportedMissingSlide_ = false;
};

}  // namespace hs
