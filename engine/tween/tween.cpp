/*
 * Runs tweens: it works out their value at a given time and writes it to a transform or a setter.
 * A factory fills a TweenState and hands it to the world's TweenSystem, and the handles change
 * that same shared state. AdvanceTween counts off the delay, has Startup read the start value
 * once, then splits the elapsed time into a loop number and a progress, eases the progress and
 * lets ApplyAt write the result. Finish writes the last value before it calls OnComplete. OnStart
 * may pause or kill its own tween, so the flags are tested again after Startup.
 */
#include "engine/tween/tween.h"

#include <cmath>

#include "engine/core/enum_names.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"

namespace hs {

namespace {

constexpr EnumNames<LoopType, 3> kLoopNames{{{
    {LoopType::Restart, "Restart"},
    {LoopType::Yoyo, "Yoyo"},
    {LoopType::Incremental, "Incremental"},
}}};
constexpr EnumNames<RotateMode, 4> kRotateNames{{{
    {RotateMode::Fast, "Fast"},
    {RotateMode::FastBeyond360, "FastBeyond360"},
    {RotateMode::WorldAxisAdd, "WorldAxisAdd"},
    {RotateMode::LocalAxisAdd, "LocalAxisAdd"},
}}};

using detail::TweenKind;
using detail::TweenState;

// a + (b - a) * e, exact at e = 0 and e = 1 (a finished tween lands exactly on its end value).
Vector3 LerpExact(const Vector3& a, const Vector3& b, float e) {
    if (e == 0) return a;
    if (e == 1) return b;
    // Not clamped: Back and Elastic give an e below 0 or above 1, which carries the value past a
    // or b.
    return a + (b - a) * e;
}

// Where loop `loop` starts and ends: Incremental loops are shifted by the change per loop.
void LoopSpan(const TweenState& s, long long loop, Vector3& from, Vector3& to) {
    // Loop 0 hands out the stored ends untouched, since adding the change back to the start could
    // round away from endV. From 2 to 5, loop 2 runs from 8 to 11.
    if (loop == 0) {
        from = s.startV;
        to = s.endV;
        return;
    }
    const Vector3 change = s.endV - s.startV;
    from = s.startV + change * static_cast<float>(loop);
    to = s.startV + change * static_cast<float>(loop + 1);
}

// Start rotation of an Incremental loop, built by applying deltaQ once per loop passed. The last
// result is cached in loopBaseQ with its index, so a frame pays only for the loops since the
// previous call.
Quaternion FastLoopStart(TweenState& s, long long loop) {
    if (loop == 0) return s.startQ;
    // The cache only walks forward; an earlier loop has to be rebuilt from startQ.
    if (loop < s.loopBaseIndex) {
        s.loopBaseQ = s.startQ;
        s.loopBaseIndex = 0;
    }
    while (s.loopBaseIndex < loop) {
        // deltaQ was taken relative to startQ's own frame, so it multiplies on the right.
        // Normalizing each time keeps rounding from building up over many loops.
        s.loopBaseQ = glm::normalize(s.loopBaseQ * s.deltaQ);
        ++s.loopBaseIndex;
    }
    return s.loopBaseQ;
}

Quaternion RotationAt(TweenState& s, long long loop, float e) {
    switch (s.rotateMode) {
        case RotateMode::Fast: {
            Quaternion from = FastLoopStart(s, loop);
            Quaternion to = loop == 0 ? s.endQ : glm::normalize(from * s.deltaQ);
            if (e == 0) return from;
            if (e == 1) return to;
            return glm::normalize(glm::slerp(from, to, e));  // unclamped: Back/Elastic overshoot
        }
        case RotateMode::FastBeyond360: {
            Vector3 from, to;
            LoopSpan(s, loop, from, to);
            // The angles are eased as plain numbers: from 0 to 720, e = 0.25 gives 180 degrees.
            return Quat::Euler(LerpExact(from, to, e));
        }
        case RotateMode::WorldAxisAdd:
            // The offset grows with loop + e: an x of 360 in loop 1 at e = 0.5 makes 540 degrees.
            // Multiplying on the left turns about the outer axes; the local case below multiplies
            // on the right to turn about the object's own.
            return glm::normalize(Quat::Euler(s.endV * (static_cast<float>(loop) + e)) * s.startQ);
        case RotateMode::LocalAxisAdd:
            return glm::normalize(s.startQ * Quat::Euler(s.endV * (static_cast<float>(loop) + e)));
    }
    return s.startQ;
}

Transform* TargetTransform(const TweenState& s) {
    GameObject* go = s.target.get();
    return go ? &go->transform() : nullptr;
}

// Puts the value of loop `loop` at eased progress `e` into the target.
void ApplyAt(TweenState& s, long long loop, float e) {
    // Handled before the target lookup because a float tween may have no target. Its value travels
    // in the x component.
    if (s.kind == TweenKind::Float) {
        Vector3 from, to;
        LoopSpan(s, loop, from, to);
        if (s.setter) s.setter(LerpExact(from, to, e).x);
        return;
    }
    Transform* t = TargetTransform(s);
    if (!t) return;
    Vector3 from, to;
    switch (s.kind) {
        case TweenKind::Move:
            LoopSpan(s, loop, from, to);
            t->SetPosition(LerpExact(from, to, e));
            break;
        case TweenKind::LocalMove:
            LoopSpan(s, loop, from, to);
            t->SetLocalPosition(LerpExact(from, to, e));
            break;
        case TweenKind::LocalMoveY: {
            LoopSpan(s, loop, from, to);
            // Reads the position afresh each time and replaces y alone, so x and z moved by other
            // code meanwhile are kept. The eased height is held in x of the span.
            Vector3 p = t->localPosition();
            p.y = LerpExact(from, to, e).x;
            t->SetLocalPosition(p);
            break;
        }
        case TweenKind::Scale:
            LoopSpan(s, loop, from, to);
            t->SetLocalScale(LerpExact(from, to, e));
            break;
        case TweenKind::PunchScale: {
            // Out to the peak and back along half a sine; both ends are the start scale.
            float k = (e == 0 || e == 1) ? 0.0f : std::sin(Mathf::PI * e);
            // Ignores `loop`, so Incremental loops punch from the same start scale each time.
            // Start 1 with a punch of 0.5 peaks at 1.5 when e = 0.5, which the default OutQuad
            // reaches about 29% into the duration.
            t->SetLocalScale(k == 0 ? s.startV : s.startV + (s.endV - s.startV) * k);
            break;
        }
        case TweenKind::Rotate:
            t->SetRotation(RotationAt(s, loop, e));
            break;
        case TweenKind::LocalRotate:
            t->SetLocalRotation(RotationAt(s, loop, e));
            break;
        case TweenKind::Float:
            break;
    }
}

// Reads the start value from the target (and so the end value, when relative); calls OnStart.
void Startup(TweenState& s) {
    // Set before OnStart is called, so a Kill(true) made inside that callback does not run Startup
    // a second time.
    s.started = true;
    Transform* t = TargetTransform(s);
    auto endFrom = [&](const Vector3& start) { return s.relative ? start + s.endSpec : s.endSpec; };
    switch (s.kind) {
        case TweenKind::Float:
            s.startV = {s.floatFrom, 0, 0};
            s.endV = {s.relative ? s.floatFrom + s.floatTo : s.floatTo, 0, 0};
            break;
        case TweenKind::Move:
            s.startV = t ? t->position() : Vector3{};
            s.endV = endFrom(s.startV);
            break;
        case TweenKind::LocalMove:
            s.startV = t ? t->localPosition() : Vector3{};
            s.endV = endFrom(s.startV);
            break;
        case TweenKind::LocalMoveY:
            s.startV = {t ? t->localPosition().y : 0.0f, 0, 0};
            s.endV = {s.relative ? s.startV.x + s.endSpec.x : s.endSpec.x, 0, 0};
            break;
        case TweenKind::Scale:
            s.startV = t ? t->localScale() : Vector3{1, 1, 1};
            s.endV = endFrom(s.startV);
            break;
        case TweenKind::PunchScale:
            s.startV = t ? t->localScale() : Vector3{1, 1, 1};
            // A punch is an offset whether or not the tween is relative.
            s.endV = s.startV + s.endSpec;
            break;
        case TweenKind::Rotate:
        case TweenKind::LocalRotate: {
            const bool world = s.kind == TweenKind::Rotate;
            s.startQ = t ? (world ? t->rotation() : t->localRotation()) : Quaternion{1, 0, 0, 0};
            const Vector3 startEuler = Quat::ToEuler(s.startQ);
            switch (s.rotateMode) {
                case RotateMode::Fast:
                    s.endQ = Quat::Euler(s.relative ? startEuler + s.endSpec : s.endSpec);
                    // The turn that takes startQ to endQ, seen from startQ: startQ * deltaQ gives
                    // endQ. As Fast takes the shorter way, a relative 270 about one axis shows as
                    // 90 the other way.
                    s.deltaQ = glm::normalize(glm::inverse(s.startQ) * s.endQ);
                    break;
                case RotateMode::FastBeyond360:
                    s.startV = startEuler;
                    s.endV = endFrom(startEuler);
                    break;
                case RotateMode::WorldAxisAdd:
                case RotateMode::LocalAxisAdd:
                    s.endV = s.endSpec;  // always an offset
                    break;
            }
            s.loopBaseQ = s.startQ;
            s.loopBaseIndex = 0;
            break;
        }
    }
    // Called last, so the callback runs with both ends already worked out. It may pause or kill
    // the tween; callers have to look at the flags again.
    if (s.onStart) s.onStart();
}

// Index of the last loop: 2 for three loops. Endless tweens give 0, which Finish needs when one of
// zero duration ends.
long long FinalLoop(const TweenState& s) {
    return s.loops < 0 ? 0 : s.loops - 1;
}

// Eased progress of loop `loop` at linear progress t: Yoyo runs odd loops backwards.
float EasedAt(const TweenState& s, long long loop, float t) {
    // Time is mirrored before easing, so the way back retraces the same curve: t = 0.25 in loop 1
    // evaluates the ease at 0.75.
    if (s.loopType == LoopType::Yoyo && (loop % 2) == 1) return Evaluate(s.ease, 1 - t);
    return Evaluate(s.ease, t);
}
// Only Incremental moves its span from loop to loop; the other types replay the span of loop 0.
long long OffsetLoop(const TweenState& s, long long loop) {
    return s.loopType == LoopType::Incremental ? loop : 0;
}

// A Yoyo tween with an even number of loops ends on its start value, because its last loop runs
// backwards. The flags are set before OnComplete, so with auto-kill off the callback can call
// Restart and have it hold.
void Finish(TweenState& s, bool kill) {
    const long long last = FinalLoop(s);
    ApplyAt(s, OffsetLoop(s, last), EasedAt(s, last, 1));
    s.complete = true;
    s.playing = false;
    if (kill || s.autoKill) s.active = false;
    if (s.onComplete) s.onComplete();
}

}  // namespace

// An object marked for destruction counts as lost although the reference still reaches it.
bool detail::TweenState::TargetMarked() const {
    GameObject* go = target.get();
    return go && go->isMarkedForDestroy();
}

// One step of dt seconds. Paused, killed and completed tweens return at once, so neither delay nor
// play time builds up for them.
void detail::AdvanceTween(TweenState& s, float dt) {
    if (!s.active || !s.playing || s.complete) return;
    if (s.TargetLost()) {
        s.active = false;  // silently: the object it moved is gone
        return;
    }
    double step = dt;
    if (!s.delayDone) {
        s.delayElapsed += dt;
        if (s.delayElapsed < s.delay) return;
        // Time beyond the delay goes to the tween itself: with a delay of 0.5 and 0.6 elapsed, it
        // starts 0.1 in.
        step = s.delayElapsed - s.delay;
        s.delayDone = true;
    }
    if (!s.started) {
        Startup(s);
        if (!s.active || !s.playing || s.complete) return;  // OnStart paused or killed it
    }
    s.elapsed += step;
    const double d = s.duration;
    // A zero duration finishes at once, even for endless loops, which also keeps the divisions
    // below from dividing by zero.
    if (d <= 0 || (s.loops >= 0 && s.elapsed >= d * s.loops)) {
        // Drops the overshoot of the last step, so Elapsed reports exactly duration times loops.
        if (d > 0) s.elapsed = d * s.loops;
        Finish(s, false);
        return;
    }
    // With a duration of 2 and 5 seconds elapsed, this is loop 2 at t = 0.5. A long step may skip
    // whole loops; only the value where it lands is applied.
    const long long loop = static_cast<long long>(std::floor(s.elapsed / d));
    const float t = static_cast<float>((s.elapsed - static_cast<double>(loop) * d) / d);
    ApplyAt(s, OffsetLoop(s, loop), EasedAt(s, loop, t));
}

// ---------------------------------------------------------------- codecs

void Codec<LoopType>::Load(LoopType& v, const Json& j, LoadContext& ctx) {
    // Anything but one of the listed names fails the load with a message that lists them.
    kLoopNames.Load(v, j, ctx, "loop type");
}
Json Codec<LoopType>::Dump(LoopType v) {
    return kLoopNames.NameOf(v);
}
void Codec<RotateMode>::Load(RotateMode& v, const Json& j, LoadContext& ctx) {
    kRotateNames.Load(v, j, ctx, "rotate mode");
}
Json Codec<RotateMode>::Dump(RotateMode v) {
    return kRotateNames.NameOf(v);
}

// ---------------------------------------------------------------- handle

Tween& Tween::SetEase(Ease ease) {
    // Like the other setters, does nothing on an empty handle. On a running tween the new ease
    // shows from the next value applied.
    if (s_) s_->ease = ease;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    // Ignored once the start value is read. Clearing delayDone makes the next step test the new
    // delay, and time already waited still counts towards it.
    if (s_ && !s_->started) {
        s_->delay = std::max(0.0f, seconds);
        s_->delayDone = false;
    }
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (s_) {
        // Any negative count becomes -1. Lowering the count below the loops already played makes
        // the next step finish the tween.
        s_->loops = loops < 0 ? -1 : std::max(1, loops);
        s_->loopType = type;
    }
    return *this;
}
Tween& Tween::OnStart(std::function<void()> callback) {
    // Startup runs once and Restart does not undo it, so a callback set after the start is not
    // called.
    if (s_) s_->onStart = std::move(callback);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
    if (s_) s_->onComplete = std::move(callback);
    return *this;
}
Tween& Tween::SetAutoKill(bool autoKill) {
    // Finish reads this flag, so turning it off after completion does not bring a killed tween
    // back.
    if (s_) s_->autoKill = autoKill;
    return *this;
}
Tween& Tween::SetRelative(bool relative) {
    // Startup has worked the offset into the end value by then, so a later change would have no
    // effect.
    if (s_ && !s_->started) s_->relative = relative;
    return *this;
}

void Tween::Pause() {
    if (s_) s_->playing = false;
}
void Tween::Play() {
    // A completed tween needs Restart instead; Play leaves it as it is.
    if (IsActive() && !s_->complete) s_->playing = true;
}
void Tween::Restart() {
    if (!IsActive()) return;
    TweenState& s = *s_;
    // Puts the target back now rather than after the delay. A tween that has not started has no
    // start value to return to, and its target is left alone.
    if (s.started) ApplyAt(s, 0, EasedAt(s, 0, 0));
    // Applying loop 0 does not touch the cached loop base, so it is reset here for Incremental
    // rotations.
    s.loopBaseQ = s.startQ;
    s.loopBaseIndex = 0;
    s.elapsed = 0;
    s.delayElapsed = 0;
    s.delayDone = false;
    s.complete = false;
    s.playing = true;
}
void Tween::Kill(bool complete) {
    if (!IsActive()) return;
    TweenState& s = *s_;
    // Endless loops have no end to jump to.
    if (complete && s.loops >= 0 && !s.complete) {
        // A tween killed during its delay must read its start first, or a relative end would be
        // unknown. This also calls OnStart.
        if (!s.started) Startup(s);
        // OnStart may have killed the tween or marked its target; then it stops below without
        // OnComplete.
        if (s.active && !s.TargetLost()) {
            Finish(s, true);
            return;
        }
    }
    s.active = false;
    s.playing = false;
}

// Stays true for a tween that is waiting, paused, or complete with auto-kill off.
bool Tween::IsActive() const {
    return s_ && s_->active && !s_->TargetLost();
}
bool Tween::IsPlaying() const {
    return IsActive() && s_->playing && !s_->complete;
}
// Does not ask whether the tween is active, so it still answers true after completion has killed
// it.
bool Tween::IsComplete() const {
    return s_ && s_->complete;
}
float Tween::Elapsed() const {
    return s_ ? static_cast<float>(s_->elapsed) : 0.0f;
}

// ---------------------------------------------------------------- factories

namespace {

Tween AddTo(World& world, std::shared_ptr<TweenState> s) {
    if (auto* sys = world.system<TweenSystem>()) return sys->Add(std::move(s));
    return Tween(std::move(s));  // no system: a tween that never advances
}

// Records only the request; the start value is read when the tween starts, so moves made during
// the delay count. A negative duration becomes 0, which ends the tween on its first step past the
// delay.
Tween TransformTween(Transform& t, TweenKind kind, const Vector3& end, float duration,
                     RotateMode mode = RotateMode::Fast) {
    auto s = std::make_shared<TweenState>();
    s->kind = kind;
    s->hasTarget = true;
    s->target = &t.gameObject();
    s->endSpec = end;
    s->duration = std::max(0.0f, duration);
    s->rotateMode = mode;
    return AddTo(t.gameObject().world(), std::move(s));
}

}  // namespace

namespace Tweens {
Tween Move(Transform& t, Vector3 to, float duration) {
    return TransformTween(t, TweenKind::Move, to, duration);
}
Tween LocalMove(Transform& t, Vector3 to, float duration) {
    return TransformTween(t, TweenKind::LocalMove, to, duration);
}
Tween LocalMoveY(Transform& t, float y, float duration) {
    // The height goes in x, the component LocalMoveY eases.
    return TransformTween(t, TweenKind::LocalMoveY, {y, 0, 0}, duration);
}
Tween Scale(Transform& t, Vector3 to, float duration) {
    return TransformTween(t, TweenKind::Scale, to, duration);
}
Tween PunchScale(Transform& t, Vector3 punch, float duration) {
    return TransformTween(t, TweenKind::PunchScale, punch, duration);
}
Tween Rotate(Transform& t, Vector3 euler, float duration, RotateMode mode) {
    return TransformTween(t, TweenKind::Rotate, euler, duration, mode);
}
Tween LocalRotate(Transform& t, Vector3 euler, float duration, RotateMode mode) {
    return TransformTween(t, TweenKind::LocalRotate, euler, duration, mode);
}
Tween Float(World& world, Ref<GameObject> owner, float from, float to, float duration,
            std::function<void(float)> setter) {
    auto s = std::make_shared<TweenState>();
    s->kind = TweenKind::Float;
    // Without an owner the tween must not count its empty target as lost, or its first step would
    // kill it.
    s->hasTarget = owner.IsSet();
    s->target = owner;
    s->floatFrom = from;
    s->floatTo = to;
    s->duration = std::max(0.0f, duration);
    s->setter = std::move(setter);
    return AddTo(world, std::move(s));
}
}  // namespace Tweens

}  // namespace hs
