/*
 * Builds one tween on the component's own transform from its reflected fields and lets operations
 * play, pause or restart it. Start and the three operations all go through EnsurePrepared, which
 * records the pose and creates the tween on the first call only. DORestart then replaces that
 * tween after putting the recorded pose back. An unknown animationType is only logged in Awake;
 * Create then hands back a default-constructed Tween.
 */
#include "engine/tween/tween_animation.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"

namespace hs {

namespace {
// Keep these names in step with the chains in Create and RestoreBase: a type added only there
// would play but be logged as unknown, and one added only here would get no tween and no message.
bool KnownType(const std::string& t) {
    return t == "Move" || t == "LocalMove" || t == "Scale" || t == "Rotate" || t == "LocalRotate" ||
           t == "PunchScale";
}
}  // namespace

HS_COMPONENT(TweenAnimation) {
    t.field("animationType", &TweenAnimation::animationType);
    t.field("endValue", &TweenAnimation::endValue);
    t.field("duration", &TweenAnimation::duration);
    t.field("delay", &TweenAnimation::delay);
    t.field("ease", &TweenAnimation::ease);
    t.field("loops", &TweenAnimation::loops);
    t.field("loopType", &TweenAnimation::loopType);
    t.field("isRelative", &TweenAnimation::isRelative);
    t.field("autoPlay", &TweenAnimation::autoPlay);
    t.field("autoKill", &TweenAnimation::autoKill);
    t.op("DOPlay", &TweenAnimation::DOPlay);
    t.op("DOPause", &TweenAnimation::DOPause);
    t.op("DORestart", &TweenAnimation::DORestart);
}

void TweenAnimation::Awake() {
    if (!KnownType(animationType))
        world().log().Error("TweenAnimation on " + gameObject().Path() +
                            ": unknown animationType \"" + animationType +
                            "\" (Move, LocalMove, Scale, Rotate, LocalRotate, PunchScale)");
}

void TweenAnimation::Start() {
    EnsurePrepared();
}

void TweenAnimation::OnDestroy() {
    // TweenSystem's list shares ownership of the tween state, so letting go of this handle alone
    // would not end the tween.
    tween_.Kill();
}

void TweenAnimation::EnsurePrepared() {
    if (prepared_) return;
    prepared_ = true;
    Transform& t = transform();
    basePosition_ = t.position();
    baseLocalPosition_ = t.localPosition();
    baseScale_ = t.localScale();
    baseRotation_ = t.rotation();
    baseLocalRotation_ = t.localRotation();
    tween_ = Create();
    // When DOPlay is the first call, the tween is paused here and DOPlay then sets it going; the
    // later Start finds prepared_ set and does not pause it again.
    if (!autoPlay) tween_.Pause();
}

Tween TweenAnimation::Create() {
    Transform& t = transform();
    Tween tw;
    if (animationType == "Move")
        tw = Tweens::Move(t, endValue, duration);
    else if (animationType == "LocalMove")
        tw = Tweens::LocalMove(t, endValue, duration);
    else if (animationType == "Scale")
        tw = Tweens::Scale(t, endValue, duration);
    else if (animationType == "Rotate")
        tw = Tweens::Rotate(t, endValue, duration);
    else if (animationType == "LocalRotate")
        tw = Tweens::LocalRotate(t, endValue, duration);
    else if (animationType == "PunchScale")
        tw = Tweens::PunchScale(t, endValue, duration);
    else
        return tw;  // reported in Awake
    // endValue goes in unchanged and isRelative decides how it is read: a Move by (0, 2, 0)
    // prepared at (1, 0, 0) ends at (1, 2, 0) when relative, at (0, 2, 0) otherwise.
    return tw.SetEase(ease)
        .SetDelay(delay)
        .SetLoops(loops, loopType)
        .SetRelative(isRelative)
        .SetAutoKill(autoKill);
}

// Puts back only the property this type animates, so changes made elsewhere to the others survive
// a restart. Move and Rotate restore world values even if the parent has moved since; the local
// types restore values relative to the parent.
void TweenAnimation::RestoreBase() {
    Transform& t = transform();
    if (animationType == "Move")
        t.SetPosition(basePosition_);
    else if (animationType == "LocalMove")
        t.SetLocalPosition(baseLocalPosition_);
    else if (animationType == "Scale" || animationType == "PunchScale")
        t.SetLocalScale(baseScale_);
    else if (animationType == "Rotate")
        t.SetRotation(baseRotation_);
    else if (animationType == "LocalRotate")
        t.SetLocalRotation(baseLocalRotation_);
}

// A completed tween stays complete (DORestart replays it).
void TweenAnimation::DOPlay() {
    EnsurePrepared();
    tween_.Play();
}

void TweenAnimation::DOPause() {
    EnsurePrepared();
    tween_.Pause();
}

void TweenAnimation::DORestart() {
    EnsurePrepared();
    // A fresh tween from the prepared pose: the old one may have been auto-killed, and a
    // relative end must be measured from the prepared pose, not from wherever it stopped.
    tween_.Kill();
    RestoreBase();
    // autoPlay has no say here, since only EnsurePrepared pauses: a restart runs the new tween
    // even with autoPlay off.
    tween_ = Create();
}

}  // namespace hs
