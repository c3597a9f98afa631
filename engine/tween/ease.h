#pragma once
// Easing functions (Robert Penner's set): they shape a tween's progress 0..1.
#include <string_view>

#include "engine/core/codec.h"

namespace hs {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    InElastic,
    OutElastic,
    InOutElastic,
};
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutElastic) + 1;

// Eased progress for t in 0..1 (t is clamped). The endpoints are exact: 0 -> 0 and 1 -> 1, so a
// finished tween lands exactly on its end value. Back and Elastic overshoot in between.
float Evaluate(Ease ease, float t);

const char* EaseName(Ease ease);
bool ParseEase(std::string_view name, Ease& out);

// Scene files name the ease: "ease": "InOutSine".
template <>
struct Codec<Ease> {
    static std::string Name() { return "ease name"; }
    static void Load(Ease& v, const Json& j, LoadContext& ctx);
    static Json Dump(Ease v) { return EaseName(v); }
};

}  // namespace hs
