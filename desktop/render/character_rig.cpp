#include "desktop/render/character_rig.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/animation/animator.h"
#include "engine/animation/full_body_ik.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/renderer.h"

namespace hs::desktop {

namespace {

constexpr const char* kShoeNames[2] = {"Shoe1", "Shoe2"};
const Color kSkin{0.98f, 0.80f, 0.66f, 1};
const Color kHair{0.36f, 0.21f, 0.12f, 1};
const Color kGunMetal{0.16f, 0.17f, 0.19f, 1};
constexpr const char* kGunName = "Gun";

Matrix4 Move(const Vector3& by) {
    return glm::translate(Matrix4(1.0f), by);
}
Matrix4 Turn(float degrees, const Vector3& axis) {
    return glm::rotate(Matrix4(1.0f), degrees * Mathf::Deg2Rad, axis);
}
Matrix4 Size(const Vector3& s) {
    return glm::scale(Matrix4(1.0f), s);
}
const Vector3 kAcross{1, 0, 0}, kUp{0, 1, 0}, kAhead{0, 0, 1};

// What the animator says, read only through parameters it declares (others would warn).
struct Signals {
    float speed = 0;
    bool down = false, dancing = false, aiming = false, armed = false;
    int celebration = 0;
    float stretch = 0;
};

Signals Read(const GameObject& object) {
    Signals s;
    if (const Animator* a = object.GetComponentInParent<Animator>()) {
        if (a->HasParameter("Speed")) s.speed = std::clamp(a->GetFloat("Speed"), 0.0f, 1.0f);
        for (const char* fall : {"Falling", "Fell Down", "IsDead"})
            if (a->HasParameter(fall) && a->GetBool(fall)) s.down = true;
        if (a->HasParameter("Dancing")) s.dancing = a->GetBool("Dancing");
        s.armed = a->HasParameter("IsAiming");
        if (s.armed) s.aiming = a->GetBool("IsAiming");
        if (a->HasParameter("Celebration")) s.celebration = a->GetInteger("Celebration");
    }
    if (const auto* ik = object.GetComponentInParent<FullBodyBipedIK>())
        if (ik->isActiveAndEnabled()) s.stretch = std::clamp(ik->IKPositionWeight, 0.0f, 1.0f);
    return s;
}

// Each character strides on her own beat: the phase offset comes from her name.
float PhaseOffset(const GameObject& object) {
    const Transform* parent = object.transform().parent();
    const std::string& name = parent ? parent->gameObject().name : object.name;
    return static_cast<float>(std::hash<std::string>{}(name) % 628) / 100.0f;
}

}  // namespace

bool CharacterRig::ShoeOf(const GameObject& object, const SkinnedMeshRenderer** model, int* foot) {
    for (const Transform* t = &object.transform(); t && t->parent(); t = t->parent()) {
        const std::string& name = t->gameObject().name;
        const int side = name == kShoeNames[0] ? 0 : name == kShoeNames[1] ? 1 : -1;
        if (side < 0) continue;
        const auto* m = t->parent()->gameObject().GetComponent<SkinnedMeshRenderer>();
        if (!m) return false;
        *model = m;
        *foot = side;
        return true;
    }
    return false;
}

CharacterRig::Part& CharacterRig::Add(Shape shape, const Matrix4& local, const Color& color,
                                      bool outfit) {
    Part& p = parts_[static_cast<size_t>(std::min(count_, kMaxParts - 1))];
    count_ = std::min(count_ + 1, kMaxParts);
    p = {shape, local, color, outfit};
    return p;
}

void CharacterRig::Pose(const SkinnedMeshRenderer& model, double now) {
    count_ = 0;
    const GameObject& object = model.gameObject();
    Signals sig = Read(object);

    // The soles stand on the shoes' origins when she has shoes, else at the capsule's foot.
    float sole = -1, heel = 0;
    float footX[2] = {-0.14f, 0.14f};
    bool shod = false, ownGun = false;
    for (const Transform* child : object.transform().children()) {
        // A soldier whose scene gives her a gun model of her own holds that one.
        if (child->gameObject().name == kGunName) ownGun = true;
        for (int i = 0; i < 2; ++i) {
            if (child->gameObject().name != kShoeNames[i]) continue;
            sole = child->localPosition().y;
            footX[i] = child->localPosition().x;
            shod = true;
            // How far the heel reaches down: the shoe's scale times its block's.
            const float block = child->childCount() > 0 ? child->GetChild(0)->localScale().y : 1;
            heel = std::max(heel, std::abs(child->localScale().y * block));
        }
    }
    sig.armed = sig.armed || ownGun;
    const float H = std::max(1 - sole, 0.2f);  // sole to the top of the head
    const float hipY = sole + 0.48f * H, shoulderY = sole + 0.80f * H;
    const float headY = sole + 0.905f * H, head = 0.19f * H;
    const float legLength = hipY - sole - 0.03f * H, armLength = 0.36f * H;
    const float t = static_cast<float>(now);
    const float beat = t * 2 * Mathf::PI * 1.7f + PhaseOffset(object);

    // The whole body: lying on her back, swaying in a dance, bobbing in a stride or a jump.
    Matrix4 body(1.0f);
    if (sig.down) {
        body = Move({0, sole + 0.12f * H, 0}) * Turn(-84, kAcross) * Move({0, -sole, 0});
    } else if (sig.dancing) {
        body = Move({0, sole, 0}) * Turn(12 * std::sin(t * 2 * Mathf::PI * 1.2f), kAhead) *
               Turn(25 * std::sin(t * 2 * Mathf::PI * 0.6f), kUp) * Move({0, -sole, 0});
    } else if (sig.celebration > 0) {
        body = Move({0, 0.08f * H * std::abs(std::sin(t * 2 * Mathf::PI * 1.5f)), 0});
    } else {
        body = Move({0, 0.015f * H * sig.speed * std::abs(std::sin(beat)), 0});
    }

    // Legs: a stride that swings with "Speed", a straddle while the IK solver stretches them.
    // On tall heels she takes short steps: the swing shrinks as the heels outgrow the legs.
    const float stride =
        32 * sig.speed * (1 - sig.stretch) * (sig.down ? 0 : 1) * legLength / (legLength + heel);
    const float kick = sig.dancing ? 18 * std::sin(t * 2 * Mathf::PI * 1.2f) : 0;
    const float legWidth = 0.085f * H;
    for (int i = 0; i < 2; ++i) {
        const float side = i == 0 ? -1.0f : 1.0f;
        const Vector3 hip{footX[i] * 0.8f, hipY, 0};
        const float swing = side * stride * std::sin(beat) + (i == 0 ? kick : 0);
        const Matrix4 turn = Turn(swing, kAcross) * Turn(side * 28 * sig.stretch, kAhead);
        const Matrix4 atHip = body * Move(hip) * turn;
        // The stretched leg reaches the shoe where the scene holds it below the hip.
        foot_[static_cast<size_t>(i)] = atHip * Move(-hip);
        Add(Shape::Capsule,
            atHip * Move({footX[i] * 0.2f, -legLength / 2, 0}) *
                Size({legWidth, legLength / 2, legWidth}),
            shod ? kSkin : Color{0.62f, 0.62f, 0.62f, 1}, !shod);
        Add(Shape::Cube,
            foot_[static_cast<size_t>(i)] * Move({footX[i], sole + 0.025f * H, 0.04f * H}) *
                Size({0.09f * H, 0.05f * H, 0.2f * H}),
            {0.55f, 0.55f, 0.55f, 1}, true);
    }

    // Torso (with a skirt for the racers), head and hair or helmet.
    const float torsoBottom = hipY - 0.04f * H, torsoTop = shoulderY + 0.03f * H;
    Add(Shape::Capsule,
        body * Move({0, (torsoBottom + torsoTop) / 2, 0}) *
            Size({0.27f * H, (torsoTop - torsoBottom) / 2, 0.17f * H}),
        {1, 1, 1, 1}, true);
    if (shod)
        Add(Shape::Capsule,
            body * Move({0, hipY - 0.02f * H, 0}) * Size({0.34f * H, 0.07f * H, 0.25f * H}),
            {0.85f, 0.85f, 0.85f, 1}, true);
    Add(Shape::Sphere, body * Move({0, headY, 0}) * Size({head, head, head}), kSkin);
    if (sig.armed)
        Add(Shape::Sphere,
            body * Move({0, headY + 0.035f * H, -0.01f * H}) *
                Size({head * 1.12f, head * 0.75f, head * 1.12f}),
            {0.55f, 0.55f, 0.55f, 1}, true);
    else
        Add(Shape::Sphere,
            body * Move({0, headY + 0.015f * H, -0.03f * H}) *
                Size({head * 1.08f, head * 1.02f, head * 1.02f}),
            kHair);

    // Arms: swinging against the legs, held out with the gun, raised to dance or celebrate.
    const bool cheer = sig.dancing || sig.celebration > 0;
    const float armWidth = 0.07f * H;
    for (int i = 0; i < 2; ++i) {
        const float side = i == 0 ? -1.0f : 1.0f;
        const Vector3 shoulder{side * 0.165f * H, shoulderY - 0.02f * H, 0};
        float forward = -side * 24 * sig.speed * std::sin(beat), outward = side * 8;
        if (sig.aiming) forward = -80;
        if (cheer) {
            forward = 0;
            outward = side * (150 + 15 * std::sin(t * 2 * Mathf::PI * 1.5f + side));
        }
        if (sig.down) forward = 0, outward = side * 60;
        const Matrix4 atShoulder =
            body * Move(shoulder) * Turn(outward, kAhead) * Turn(forward, kAcross);
        Add(Shape::Capsule,
            atShoulder * Move({0, -armLength / 2, 0}) * Size({armWidth, armLength / 2, armWidth}),
            sig.armed ? Color{0.8f, 0.8f, 0.8f, 1} : kSkin, sig.armed);
        if (sig.armed && !ownGun && i == 1) {
            // The gun stays level in the right hand, pointing ahead.
            Add(Shape::Cube,
                atShoulder * Move({0, -armLength, 0}) * Turn(-forward, kAcross) *
                    Turn(-outward, kAhead) * Move({0, 0, 0.12f * H}) *
                    Size({0.055f * H, 0.08f * H, 0.36f * H}),
                kGunMetal);
        }
    }
}

}  // namespace hs::desktop
