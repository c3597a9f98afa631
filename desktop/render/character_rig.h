#pragma once
// A character drawn as a body a player recognises. A character model (a SkinnedMeshRenderer:
// the engine has no skeletal meshes) is drawn as head, hair, torso, arms, legs and feet built
// from the primitive meshes, inside the model's capsule (2 tall, 1 wide), posed from the
// animator parameters the games already set: "Speed" swings the legs and arms, the leg
// stretch of the full-body IK solver spreads the legs on a slide, "Falling" / "Fell Down" /
// "IsDead" lay her on her back, "Dancing" and "Celebration" raise the arms and sway, and
// "IsAiming" holds a soldier's gun up. A model whose animator knows "IsAiming" is a soldier: she
// wears a helmet and carries a gun, unless the model has a child "Gun" of its own to hold.
//
// The race's shoes are scene objects under the model named "Shoe1" (left foot) and "Shoe2"
// (right foot); the game grows their y-scale. The feet stand on the shoes' origins, and the
// shoes' own renderers are carried along by the legs (FootMatrix), so a heel stays under its
// foot whether she walks, slides or falls.
#include <array>

#include "engine/core/math.h"

namespace hs {
class GameObject;
class SkinnedMeshRenderer;
}  // namespace hs

namespace hs::desktop {

class CharacterRig {
  public:
    enum class Shape { Cube, Sphere, Capsule };
    struct Part {
        Shape shape = Shape::Cube;
        Matrix4 local{1.0f};  // in the model's own space
        Color color{1, 1, 1, 1};
        bool outfit = false;  // tinted by the model's material colour (team colours, a hit flash)
    };
    static constexpr int kMaxParts = 14;

    // Poses the model at game time `now` (seconds).
    void Pose(const SkinnedMeshRenderer& model, double now);
    const Part* begin() const { return parts_.data(); }
    const Part* end() const { return parts_.data() + count_; }

    // The model and the foot (0 left, 1 right) whose shoe the renderer of `object` is, or
    // false when `object` is not under a character's shoe.
    static bool ShoeOf(const GameObject& object, const SkinnedMeshRenderer** model, int* foot);
    // Model-space matrix that carries a shoe of `foot` from where the scene holds it to
    // under the posed foot.
    Matrix4 FootMatrix(int foot) const { return foot_[foot == 0 ? 0 : 1]; }

  private:
    Part& Add(Shape shape, const Matrix4& local, const Color& color, bool outfit = false);

    std::array<Part, kMaxParts> parts_{};
    int count_ = 0;
    std::array<Matrix4, 2> foot_{Matrix4(1.0f), Matrix4(1.0f)};
};

}  // namespace hs::desktop
