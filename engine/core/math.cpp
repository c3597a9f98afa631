/*
 * Implements the scalar, vector, rotation, colour and curve helpers. Angles go in and out in
 * degrees and become radians only around the trigonometric calls. The vector and rotation
 * functions build on the Mathf clamps and on Vec::Normalized, which turns tiny vectors into zero,
 * so callers test for zero instead of dividing by a vanishing length. Curve evaluation expects
 * keys sorted by time.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <cmath>

namespace hs {

namespace Mathf {
float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
float InverseLerp(float a, float b, float v) {
    // Equal ends would divide by zero, so they give 0. Reversed ends work: a = 10, b = 0, v = 2.5
    // gives -7.5 / -10 = 0.75.
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}
float MoveTowards(float current, float target, float maxDelta) {
    // Returning the target within one step prevents overshoot. A negative maxDelta moves away from
    // the target.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}
float Round(float v) {
    return std::nearbyint(v);
}  // default rounding mode: halves to even
int RoundToInt(float v) {
    return static_cast<int>(std::nearbyint(v));
}
bool Approximately(float a, float b) {
    // The tolerance grows with the larger magnitude, about 0.001 near 1000. The Epsilon term keeps
    // it above zero, so 0 matches 0 under the strict comparison.
    return std::fabs(b - a) <
           std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}
float Repeat(float t, float length) {
    // floor makes negative input wrap upward: Repeat(-30, 360) = -30 + 360 = 330. The clamp
    // catches rounding just outside the range.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    // Picks the shorter way round: from 10 to 350 the wrapped difference is 340, which becomes
    // -20.
    if (d > 180.0f) d -= 360.0f;
    return d;
}
float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}
float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}
float Sign(float v) {
    return v >= 0.0f ? 1.0f : -1.0f;
}
}  // namespace Mathf

namespace Vec {
float Distance(const Vector3& a, const Vector3& b) {
    return glm::length(a - b);
}
float Magnitude(const Vector3& v) {
    return glm::length(v);
}
float SqrMagnitude(const Vector3& v) {
    return glm::dot(v, v);
}
Vector3 Normalized(const Vector3& v) {
    float m = glm::length(v);
    return m > 1e-5f ? v / m : vec3::zero;
}
Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * Mathf::Clamp01(t);
}
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * t;
}
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    Vector3 d = target - current;
    float m = glm::length(d);
    // The zero test matters when maxDistanceDelta is negative: without it, equal points would
    // divide by zero.
    if (m <= maxDistanceDelta || m == 0.0f) return target;
    return current + d / m * maxDistanceDelta;
}
Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    float m = glm::length(v);
    return m > maxLength ? v / m * maxLength : v;
}
float Angle(const Vector3& from, const Vector3& to) {
    float denom = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine slightly past 1, where acos would return NaN.
    float c = Mathf::Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(c) * Mathf::Rad2Deg;
}
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& normal) {
    float sq = glm::dot(normal, normal);
    if (sq < Mathf::Epsilon) return v;
    // Dividing by the squared length lets the normal have any nonzero length.
    return v - normal * glm::dot(v, normal) / sq;
}
Vector3 Scale(const Vector3& a, const Vector3& b) {
    return a * b;
}
}  // namespace Vec

namespace Quat {
Quaternion AngleAxis(float degrees, const Vector3& axis) {
    return glm::angleAxis(degrees * Mathf::Deg2Rad, Vec::Normalized(axis));
}
Quaternion Euler(float x, float y, float z) {
    // The product acts on a vector from right to left: roll first, then pitch, then yaw. ToEuler
    // relies on this order.
    return AngleAxis(y, vec3::up) * AngleAxis(x, vec3::right) * AngleAxis(z, vec3::forward);
}
Quaternion Euler(const Vector3& d) {
    return Euler(d.x, d.y, d.z);
}

static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // Adding 360 to a tiny negative remainder can round to exactly 360, which must become 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

// Reads the angles back from the matrix of yaw * pitch * roll, where M(1, 2) is -sin(x). Pitch
// comes from asin and stays within 90 degrees of level, so other angles may return for the same
// rotation: Euler(100, 0, 0) reads back as about (80, 180, 180).
Vector3 ToEuler(const Quaternion& q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));  // m[col][row]
    auto M = [&](int row, int col) { return m[col][row]; };
    float sx = Mathf::Clamp(-M(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(M(0, 2), M(2, 2));
        z = std::atan2(M(1, 0), M(1, 1));
    } else {
        // Near straight up or down, yaw and roll turn about the same axis and cannot be told
        // apart, so roll is set to 0 and yaw takes the whole turn.
        y = std::atan2(-M(2, 0), M(0, 0));
        z = 0.0f;
    }
    return {Wrap360(x * Mathf::Rad2Deg), Wrap360(y * Mathf::Rad2Deg), Wrap360(z * Mathf::Rad2Deg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = Vec::Normalized(forward);
    if (f == vec3::zero) return kIdentity;
    Vector3 u = Vec::Normalized(up);
    if (u == vec3::zero) u = vec3::up;
    Vector3 r = glm::cross(u, f);
    if (glm::length(r) < 1e-6f) {  // forward parallel to up: pick any perpendicular
        r = glm::cross(std::fabs(f.y) < 0.9f ? vec3::up : vec3::forward, f);
    }
    r = glm::normalize(r);
    // Recomputed from the other two axes because the given up need not be perpendicular to
    // forward.
    Vector3 newUp = glm::cross(f, r);
    glm::mat3 basis(r, newUp, f);
    return glm::normalize(glm::quat_cast(basis));
}
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::slerp(a, b, Mathf::Clamp01(t));
}
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
    t = Mathf::Clamp01(t);
    // q and -q are the same rotation; flipping b blends along the shorter arc.
    Quaternion bb = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(a * (1 - t) + bb * t);
}
float Angle(const Quaternion& a, const Quaternion& b) {
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    d = std::min(d, 1.0f);
    // The absolute dot product treats q and -q as equal, so the result is 0..180. Differences
    // under about 0.16 degrees count as 0, which makes RotateTowards finish on its target.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // With 90 degrees left and maxDegrees 30 the factor is 1/3; the cap at 1 stops at the target.
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}
Quaternion Inverse(const Quaternion& q) {
    return glm::inverse(q);
}
}  // namespace Quat

namespace Colors {
Color Lerp(const Color& a, const Color& b, float t) {
    return a + (b - a) * Mathf::Clamp01(t);
}
}  // namespace Colors

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    float slope = t1 == t0 ? 0.0f : (v1 - v0) / (t1 - t0);
    return AnimationCurve{{{t0, v0, slope, slope}, {t1, v1, slope, slope}}};
}

float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return 0.0f;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Finds the first key later than t. The early returns leave t strictly between the first and
    // last times, so with sorted keys both neighbours exist.
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float v, const Keyframe& k) { return v < k.time; });
    const Keyframe& k1 = *it;
    const Keyframe& k0 = *(it - 1);
    float dt = k1.time - k0.time;
    if (dt <= 0.0f) return k1.value;
    float s = (t - k0.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs 0..1, hence the dt factors. Linear(0, 0,
    // 2, 4) at t = 1: s = 0.5, giving 0.125*2*2 + 0.5*4 - 0.125*2*2 = 2.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace hs
