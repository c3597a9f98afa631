#pragma once
// Tweens: a value (a position, a scale, a rotation, any float) eased from where it is to an
// end value over a duration, with a delay, loops and callbacks.
//
//   Tweens::LocalMoveY(coin.transform(), 2.0f, 0.5f).SetEase(Ease::InOutSine).SetLoops(-1,
//   LoopType::Yoyo);
//
// A Tween is a handle to state the TweenSystem owns and advances in game time after Update
// (time scale 0 holds every tween). A tween plays at once; it reads its start value when it
// starts, after its delay. The default ease is OutQuad, as in common tween libraries.
// Tweens hold a weak reference to their target: when the target object is destroyed the tween
// is killed silently (no callback).
#include <functional>
#include <memory>

#include "engine/core/codec.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/tween/ease.h"

namespace hs {

class World;
class Transform;
class GameObject;

// Restart: every loop runs start -> end. Yoyo: odd loops run back end -> start.
// Incremental: every loop continues from where the last ended.
enum class LoopType { Restart, Yoyo, Incremental };

// How a rotation tween reaches its end value.
// Fast: the shortest way to that rotation. FastBeyond360: the Euler angles are eased as
// numbers, so 0 -> 720 turns twice. WorldAxisAdd / LocalAxisAdd: the Euler rotation is added
// about the world (parent, for local tweens) / the object's own axes, so an x of 360 is a full
// turn.
enum class RotateMode { Fast, FastBeyond360, WorldAxisAdd, LocalAxisAdd };

template <>
struct Codec<LoopType> {
    static std::string Name() { return "loop type"; }
    static void Load(LoopType& v, const Json& j, LoadContext& ctx);
    static Json Dump(LoopType v);
};
template <>
struct Codec<RotateMode> {
    static std::string Name() { return "rotate mode"; }
    static void Load(RotateMode& v, const Json& j, LoadContext& ctx);
    static Json Dump(RotateMode v);
};

namespace detail {

enum class TweenKind { Move, LocalMove, LocalMoveY, Scale, PunchScale, Rotate, LocalRotate, Float };

// Everything a tween is; shared between its handles and the system that advances it.
struct TweenState {
    TweenKind kind = TweenKind::Float;
    bool hasTarget = false;  // a destroyed target kills the tween
    Ref<GameObject> target;
    Vector3 endSpec{0, 0, 0};  // end value as given (Euler degrees for rotations)
    float floatFrom = 0, floatTo = 0;
    std::function<void(float)> setter;
    RotateMode rotateMode = RotateMode::Fast;

    float duration = 0;
    float delay = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1;  // -1: forever
    LoopType loopType = LoopType::Restart;
    bool autoKill = true;
    bool relative = false;
    std::function<void()> onStart, onComplete;

    // Run state
    bool active = true;  // false once killed
    bool playing = true;
    bool complete = false;
    bool delayDone = false;
    bool started = false;  // start values read and OnStart called
    float delayElapsed = 0;
    double elapsed = 0;  // time played after the delay, all loops

    // Start and end, read when the tween starts.
    Vector3 startV{0, 0, 0}, endV{0, 0, 0};
    Quaternion startQ{1, 0, 0, 0}, endQ{1, 0, 0, 0}, deltaQ{1, 0, 0, 0};
    Quaternion loopBaseQ{1, 0, 0, 0};  // Fast incremental: start of loop `loopBaseIndex`
    long long loopBaseIndex = 0;

    bool TargetLost() const { return hasTarget && (!target || TargetMarked()); }
    bool TargetMarked() const;
};

}  // namespace detail

class Tween {
  public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenState> s) : s_(std::move(s)) {}

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // loops: number of plays, -1 forever (0 counts as 1).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& OnStart(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);
    // On by default: a completed tween is killed. Off: it stays, complete, and can be restarted.
    Tween& SetAutoKill(bool autoKill);
    // The end value is an offset from the start value.
    Tween& SetRelative(bool relative = true);

    void Pause();
    void Play();
    // Back to the start value (read when it first started), delay included, and plays.
    void Restart();
    // Stops the tween for good. complete = true first jumps to the end value and calls
    // OnComplete (not for endless loops, which have no end).
    void Kill(bool complete = false);

    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    // Seconds played after the delay, all loops included.
    float Elapsed() const;

    bool valid() const { return s_ != nullptr; }
    const std::shared_ptr<detail::TweenState>& state() const { return s_; }

  private:
    std::shared_ptr<detail::TweenState> s_;
};

namespace Tweens {
Tween Move(Transform& t, Vector3 to, float duration);
Tween LocalMove(Transform& t, Vector3 to, float duration);
Tween LocalMoveY(Transform& t, float y, float duration);
Tween Scale(Transform& t, Vector3 to, float duration);  // local scale
// Local scale goes to start + punch and back, by the ease's progress along a half sine.
Tween PunchScale(Transform& t, Vector3 punch, float duration);
Tween Rotate(Transform& t, Vector3 euler, float duration, RotateMode mode = RotateMode::Fast);
Tween LocalRotate(Transform& t, Vector3 euler, float duration, RotateMode mode = RotateMode::Fast);
// Calls setter with a value eased from `from` to `to`. With an owner set, the tween dies with it.
Tween Float(World& world, Ref<GameObject> owner, float from, float to, float duration,
            std::function<void(float)> setter);
}  // namespace Tweens

}  // namespace hs
