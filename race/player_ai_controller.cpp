/*
 * Moves the player whenever she is not steered by hand: down the slide behind an opened gate, and
 * to the stage at the end. The gate rule in Collision_Detect sets GateOpend, and from then on each
 * Update advances movementTime, from which body, sparks, heels and lift all take their place,
 * until EndSlide hands control back. Outside a slide, Update records the heels' scale and lift
 * instead, which gives the next slide its starting values. The final trigger sets MoveToStage,
 * which starts the walk, while the race's LevelCompleted flag starts the camera's descent.
 */
#include "race/player_ai_controller.h"

#include "app/ga_manager.h"
#include "app/userprefs.h"
#include "engine/animation/animator.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "race/character_movements.h"
#include "race/game_manager.h"
#include "race/shoes_controller.h"
#include "shooter/cameras/arpg_camera_controller.h"

namespace hs {

namespace {
// The camera sinks from the race framing to the stage framing within one second.
constexpr float kRaceCameraHeight = 15;
constexpr float kStageCameraHeight = 1;
// A ground-down heel and the body lift left once the heels are gone.
constexpr float kFlatHeel = 0.002f;
constexpr float kSlideLift = 0.2f;
// Steering comes back before the very end of the slide; the sparks die out earlier still.
constexpr float kSlideEnd = 0.9f;
constexpr float kSparksEnd = 0.7f;
// The sparks run a little ahead of the body.
constexpr float kSparkLead = 1.12f;
constexpr float kStageWalkSpeed = 15;  // units per second

void ShowSpark(const Ref<ParticleSystem>& spark, bool on) {
    if (spark) spark->gameObject().SetActive(on);
}

// Puts a spark at fraction `p` of the line between two markers. If the spark or either marker is
// missing it keeps its earlier position.
void PlaceSpark(const Ref<ParticleSystem>& spark, const Ref<GameObject>& from,
                const Ref<GameObject>& to, float p) {
    if (!spark || !from || !to) return;
    spark->transform().SetPosition(
        Vec::Lerp(from->transform().position(), to->transform().position(), p));
}

// The shoe moves from its scale at the start of the slide towards a flat heel of the same
// width and length.
void GrindShoe(const Ref<GameObject>& shoe, const Vector3& atStart, float w) {
    if (!shoe) return;
    Transform& t = shoe->transform();
    const Vector3 c = t.localScale();
    // Blends from the recorded start, not from the current scale, so repeated calls do not
    // compound. A heel that began at height 1 is at 0.501 when `w` is 0.5.
    t.SetLocalScale(Vec::Lerp(atStart, Vector3(c.x, kFlatHeel, c.z), w));
}

void FlattenShoe(const Ref<GameObject>& shoe) {
    if (!shoe) return;
    Transform& t = shoe->transform();
    const Vector3 c = t.localScale();
    t.SetLocalScale(Vector3(c.x, kFlatHeel, c.z));
}
}  // namespace

void Codec<SlideTargets>::Load(SlideTargets& v, const Json& j, LoadContext& ctx) {
    // Starts from defaults, so a key absent from the JSON leaves that end of the slide empty;
    // CurrentSlide then rejects the slide when it is needed.
    v = SlideTargets();
    if (!j.is_object()) ctx.Fail("expected " + Name() + ", got " + DescribeJson(j));
    const std::string base = ctx.pointer;
    for (auto& [key, value] : j.items()) {
        // Built from `base` for every key, so a failure points at the field concerned and the
        // paths do not pile up from one key to the next.
        ctx.pointer = base + "/" + key;
        if (key == "startPoint")
            Codec<Ref<GameObject>>::Load(v.startPoint, value, ctx);
        else if (key == "endPoint")
            Codec<Ref<GameObject>>::Load(v.endPoint, value, ctx);
        else
            ctx.Fail("unknown slide field \"" + key + "\" (fields: startPoint, endPoint)");
    }
    ctx.pointer = base;
}

// Load reports any key it does not know, so a field added here has to be added there too.
Json Codec<SlideTargets>::Dump(const SlideTargets& v) {
    return Json{{"startPoint", Codec<Ref<GameObject>>::Dump(v.startPoint)},
                {"endPoint", Codec<Ref<GameObject>>::Dump(v.endPoint)}};
}

void PlayerAI_Controller::Start() {
    MoveToStage = false;
    movementTime = 0;
    GateOpend = false;
    if (!instance) instance = this;
}

void PlayerAI_Controller::Update() {
    const float t = world().time.deltaTime;
    LowerCamera(t);
    if (GateOpend)
        Slide(t);
    else
        RecordHeels();
    // Comes after the slide, so if both are active in one frame the walk goes on from the position
    // the slide has just set.
    if (MoveToStage) MoveTowardsStage();
}

// From the win on, the height is rewritten every frame: 15 down to 1 within a second, then 1.
void PlayerAI_Controller::LowerCamera(float t) {
    Game_Manager* race = Game_Manager::instance.get();
    if (!race || !race->LevelCompleted) return;
    // Seconds since the win, which go on growing; the blend stops at its end value once they pass
    // 1. After half a second the height is 15 + (1 - 15) * 0.5 = 8.
    time += t;
    if (!race->cam) return;
    if (auto* orbit = race->cam->GetComponent<ARPGCameraController>())
        orbit->targetHeight = Mathf::Lerp(kRaceCameraHeight, kStageCameraHeight, time);
}

void PlayerAI_Controller::Slide(float t) {
    // Progress along the slide from 0 to 1, not seconds. With Speed 0.5 and frames of 0.02 s each
    // frame adds 0.01, so the slide ends after about 90 frames.
    movementTime = Mathf::Clamp01(movementTime + t * Speed);
    // Placed directly: the character controller would stop her at the slide's edges.
    if (const SlideTargets* slide = CurrentSlide())
        transform().SetPosition(Vec::Lerp(slide->startPoint->transform().position(),
                                          slide->endPoint->transform().position(),
                                          GetCurveValue()));
    // Switched on in every sliding frame, so the hiding further down must come later in the same
    // call for the sparks to stay off from 0.7 onwards.
    ShowSpark(SparkParticles1, true);
    ShowSpark(SparkParticles2, true);
    PlaceSparks();
    GrindHeels();
    // Tested after the body and heels have been placed, so the last frame of the slide is still
    // applied in full before control goes back.
    if (movementTime >= kSlideEnd) EndSlide();
    if (movementTime >= kSparksEnd) {
        ShowSpark(SparkParticles1, false);
        ShowSpark(SparkParticles2, false);
        if (PositionIndex == 1) {
            ShowSpark(SparkParticles3, false);
            ShowSpark(SparkParticles4, false);
        }
    }
}

// Returns the slide chosen by Game_Manager::RemoveGate, or null if the index is out of range or an
// end point is missing. RemoveGate passes gate numbers 1 to 3 unchanged, so gate 1 uses element 1
// of the list, not element 0. On null only the body's movement is skipped: progress still runs and
// EndSlide still gives steering back.
const SlideTargets* PlayerAI_Controller::CurrentSlide() {
    const bool inRange =
        PositionIndex >= 0 && PositionIndex < static_cast<int>(slideTargets.size());
    const SlideTargets* slide = inRange ? &slideTargets[PositionIndex] : nullptr;
    if (slide && slide->startPoint && slide->endPoint) return slide;
    // Slide asks every frame, so the flag keeps this to one message per slide; EndSlide clears it
    // for the next.
    if (!reportedMissingSlide_) {
        reportedMissingSlide_ = true;
        world().log().Error("PlayerAI_Controller on " + gameObject().Path() +
                            ": slideTargets has no slide " + std::to_string(PositionIndex) +
                            " with a start and an end point; she stays where she is");
    }
    return nullptr;
}

void PlayerAI_Controller::PlaceSparks() {
    const float p = GetCurveValueParticles();
    PlaceSpark(SparkParticles1, ParticleStartPos, ParticleEndPos, p);
    PlaceSpark(SparkParticles2, ParticleStartPos2, ParticleEndPos2, p);
    // Slides 2 and 3 have their own tracks, which override the positions just set. These calls
    // must therefore stay after the two general ones.
    if (PositionIndex == 2) {
        PlaceSpark(SparkParticles1, ParticleStartPos3, ParticleEndPos3, p);
        PlaceSpark(SparkParticles2, ParticleStartPos4, ParticleEndPos4, p);
    } else if (PositionIndex == 3) {
        PlaceSpark(SparkParticles1, ParticleStartPos5, ParticleEndPos5, p);
        PlaceSpark(SparkParticles2, ParticleStartPos6, ParticleEndPos6, p);
    }
}

// The heels are ground ahead of the body: they are flat a quarter of the slide before the
// body has come all the way down.
void PlayerAI_Controller::GrindHeels() {
    Shoes_Controller* heels = Shoes_Controller::instance.get();
    if (!heels) return;
    // The slide normally ends at 0.9, so progress reaches 1 only when a long frame jumps there,
    // for example from 0.85 with a step of 0.2. The other branch then sets the final values
    // directly.
    if (movementTime < 1) {
        const float w = movementCurve.Evaluate(movementTime + movementTimeOffset);
        GrindShoe(heels->Shoe1, shoeScale1, w);
        GrindShoe(heels->Shoe2, shoeScale2, w);
        // The lift follows the body's own curve value, without the heels' offset. From a recorded
        // lift of 1, a curve value of 0.5 gives 0.6.
        if (heels->agent)
            heels->agent->baseOffset = Mathf::Lerp(navMeshBaseOffset, kSlideLift, GetCurveValue());
    } else {
        FlattenShoe(heels->Shoe1);
        FlattenShoe(heels->Shoe2);
        if (heels->agent) heels->agent->baseOffset = kSlideLift;
    }
}

void PlayerAI_Controller::EndSlide() {
    // Makes the next Update record the heels again instead of sliding, which also puts progress
    // back to 0.
    GateOpend = false;
    reportedMissingSlide_ = false;
    if (CharacterMovements* steering = CharacterMovements::Instance.get())
        steering->AllowMove = true;
    Shoes_Controller* heels = Shoes_Controller::instance.get();
    if (!heels) return;
    heels->LegsDefault();
    if (heels->Pa)
        if (auto* body = heels->Pa->GetComponent<NavMeshAgent>()) body->SetEnabled(true);
}

// So the slide always starts from the heel height and lift of the frame before it began.
void PlayerAI_Controller::RecordHeels() {
    if (Shoes_Controller* heels = Shoes_Controller::instance.get()) {
        if (heels->Shoe1) shoeScale1 = heels->Shoe1->transform().localScale();
        if (heels->Shoe2) shoeScale2 = heels->Shoe2->transform().localScale();
        if (heels->agent) navMeshBaseOffset = heels->agent->baseOffset;
    }
    // The last slide left this at 0.9 or more; without the reset the next one would end in its
    // first frame.
    movementTime = 0;
}

float PlayerAI_Controller::GetCurveValue() const {
    return movementCurve.Evaluate(movementTime);
}

float PlayerAI_Controller::GetCurveValueParticles() const {
    // Body progress 0.5 is read here as 0.56. The sparks are hidden from 0.7, so while they show,
    // the value read stays below 0.784.
    return movementCurve.Evaluate(movementTime * kSparkLead);
}

void PlayerAI_Controller::MoveTowardsStage() {
    if (StagePosition)
        transform().SetPosition(Vec::MoveTowards(transform().position(),
                                                 StagePosition->transform().position(),
                                                 kStageWalkSpeed * world().time.deltaTime));
    // Steering and the navigation agent could move her as well, so both are switched off. This is
    // repeated every frame, so it holds even if something enables them again during the walk.
    if (auto* joystick = GetComponent<CharacterMovements>()) joystick->SetEnabled(false);
    if (CharacterMovements* steering = CharacterMovements::Instance.get())
        if (steering->_cont) steering->_cont->SetFloat("Speed", 1);
    if (auto* agent = GetComponent<NavMeshAgent>()) agent->SetEnabled(false);
}

// She always walks to the stage, even when a rival has already decided the run.
void PlayerAI_Controller::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("FinalTrigger")) return;
    // Only the first arrival while the run is undecided counts as a win and sends the event. Later
    // contacts, or a run already ended, change neither flag but still start the walk.
    if (!Userprefs::isGameEnd) {
        Userprefs::isGameEnd = true;
        Userprefs::isWin = true;
        GAManager::Instance()->NewDesignEvent(
            LevelEventId(world().GetActiveScene().buildIndex, LevelEvent::Complete));
    }
    MoveToStage = true;
    if (auto* agent = GetComponent<NavMeshAgent>()) agent->SetEnabled(false);
}

// Values given to GateOpend and MoveToStage do not outlast Start, which clears both. `time` is not
// reset there, so a preset would begin the camera's descent part of the way down.
HS_COMPONENT(PlayerAI_Controller) {
    using P = PlayerAI_Controller;
    t.field("GateOpend", &P::GateOpend);
    t.field("slideTargets", &P::slideTargets);
    t.field("PositionIndex", &P::PositionIndex);
    t.field("Speed", &P::Speed);
    t.field("movementCurve", &P::movementCurve);
    t.field("SparkParticles1", &P::SparkParticles1);
    t.field("SparkParticles2", &P::SparkParticles2);
    t.field("SparkParticles3", &P::SparkParticles3);
    t.field("SparkParticles4", &P::SparkParticles4);
    t.field("ParticleStartPos", &P::ParticleStartPos);
    t.field("ParticleEndPos", &P::ParticleEndPos);
    t.field("ParticleStartPos2", &P::ParticleStartPos2);
    t.field("ParticleEndPos2", &P::ParticleEndPos2);
    t.field("ParticleStartPos3", &P::ParticleStartPos3);
    t.field("ParticleEndPos3", &P::ParticleEndPos3);
    t.field("ParticleStartPos4", &P::ParticleStartPos4);
    t.field("ParticleEndPos4", &P::ParticleEndPos4);
    t.field("ParticleStartPos5", &P::ParticleStartPos5);
    t.field("ParticleEndPos5", &P::ParticleEndPos5);
    t.field("ParticleStartPos6", &P::ParticleStartPos6);
    t.field("ParticleEndPos6", &P::ParticleEndPos6);
    t.field("StagePosition", &P::StagePosition);
    t.field("MoveToStage", &P::MoveToStage);
    t.field("time", &P::time);
    t.op("MoveTowardsStage", &P::MoveTowardsStage);
}

}  // namespace hs
