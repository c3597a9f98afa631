#pragma once
// Engine math on glm: the three-float vector, quaternion rotations built from
// Euler angles in degrees (q = yaw(y) * pitch(x) * roll(z)) and the helpers
// game code expects (lerps that clamp, MoveTowards, halves-to-even rounding).
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace hs {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Quaternion = glm::quat;
using Color = glm::vec4;
using Matrix4 = glm::mat4;

namespace vec3 {
inline constexpr Vector3 zero{0, 0, 0};
inline constexpr Vector3 one{1, 1, 1};
inline constexpr Vector3 up{0, 1, 0};
inline constexpr Vector3 down{0, -1, 0};
inline constexpr Vector3 forward{0, 0, 1};
inline constexpr Vector3 back{0, 0, -1};
inline constexpr Vector3 right{1, 0, 0};
inline constexpr Vector3 left{-1, 0, 0};
}  // namespace vec3

inline const Quaternion kIdentity{1, 0, 0, 0};

namespace Mathf {
inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Epsilon = 1.401298e-45f;

float Clamp(float v, float lo, float hi);
int Clamp(int v, int lo, int hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
// Halves go to the even neighbour: Round(2.5) = 2, Round(3.5) = 4.
float Round(float v);
int RoundToInt(float v);
bool Approximately(float a, float b);
float Repeat(float t, float length);
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);
float SmoothStep(float from, float to, float t);
float Sign(float v);  // 1 for zero and positive values, as game code expects
}  // namespace Mathf

namespace Vec {
float Distance(const Vector3& a, const Vector3& b);
float Magnitude(const Vector3& v);
float SqrMagnitude(const Vector3& v);
Vector3 Normalized(const Vector3& v);  // zero for tiny vectors
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
Vector3 ClampMagnitude(const Vector3& v, float maxLength);
float Angle(const Vector3& from, const Vector3& to);  // degrees, 0..180
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& normal);
Vector3 Scale(const Vector3& a, const Vector3& b);
}  // namespace Vec

namespace Quat {
Quaternion Euler(float x, float y, float z);
Quaternion Euler(const Vector3& degrees);
// Euler angles in degrees, each in 0..360.
Vector3 ToEuler(const Quaternion& q);
Quaternion AngleAxis(float degrees, const Vector3& axis);
// Rotation whose +z points along forward, with +y as close to up as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = vec3::up);
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
float Angle(const Quaternion& a, const Quaternion& b);
Quaternion Inverse(const Quaternion& q);
}  // namespace Quat

namespace Colors {
inline constexpr Color white{1, 1, 1, 1};
inline constexpr Color black{0, 0, 0, 1};
inline constexpr Color red{1, 0, 0, 1};
inline constexpr Color green{0, 1, 0, 1};
inline constexpr Color blue{0, 0, 1, 1};
inline constexpr Color yellow{1, 0.92f, 0.016f, 1};
inline constexpr Color clear{0, 0, 0, 0};
Color Lerp(const Color& a, const Color& b, float t);
}  // namespace Colors

// A curve of keys (time, value, in/out tangents) evaluated with cubic Hermite
// segments; level designers write slide and lift profiles with it.
struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
};
struct AnimationCurve {
    std::vector<Keyframe> keys;
    float Evaluate(float t) const;
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
};

}  // namespace hs
