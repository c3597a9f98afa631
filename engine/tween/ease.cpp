/*
 * Turns linear progress into eased progress and ties the eases to the names used for them in scene
 * files. Evaluate pins both ends and hands only what lies strictly between them to Curve, which
 * picks a formula by ease; the three bounce eases are all built from OutBounce. The name functions
 * and the codec read one shared table, so a name that is written can be read back. No state is
 * kept between calls.
 */
#include "engine/tween/ease.h"

#include <cmath>

#include "engine/core/enum_names.h"

namespace hs {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;             // Penner's overshoot (10%)
constexpr float kBackInOut = kBack * 1.525f;  // the in-out variant's overshoot
constexpr float kElastic = 2 * kPi / 3;       // period 0.3
constexpr float kElasticInOut = 2 * kPi / 4.5f;

// Four parabolas of the same steepness, each shifted to its own centre and raised so that
// neighbours meet at exactly 1. At t = 1 / d the first gives n / (d * d) = 1; the second, centred
// on 1.5 / d, gives 0.25 + 0.75 = 1 at both its ends. Changing one constant alone opens a jump
// between the pieces.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Expects t strictly between 0 and 1. Beyond 1 the Circ formulas would take the root of a negative
// number. The in-out cases squeeze the in curve into the first half and the out curve into the
// second, meeting at 0.5.
float Curve(Ease e, float t) {
    using std::cos, std::sin, std::pow, std::sqrt;
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - cos(t * kPi / 2);
        case Ease::OutSine:
            return sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            // Second half at t = 0.75: -2 * t + 2 is 0.5, so the result is 1 - 0.25 / 2 = 0.875.
            return t < 0.5f ? 2 * t * t : 1 - pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - pow(1 - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1 - pow(1 - t, 4.0f);
        case Ease::InOutQuart:
            return t < 0.5f ? 8 * t * t * t * t : 1 - pow(-2 * t + 2, 4.0f) / 2;
        case Ease::InExpo:
            return pow(2.0f, 10 * t - 10);
        case Ease::OutExpo:
            return 1 - pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? pow(2.0f, 20 * t - 10) / 2 : (2 - pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InCirc:
            return 1 - sqrt(1 - t * t);
        case Ease::OutCirc:
            return sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - sqrt(1 - 4 * t * t)) / 2
                            : (sqrt(1 - pow(-2 * t + 2, 2.0f)) + 1) / 2;
        case Ease::InBack:
            // Dips below 0 first: at t = 0.5 it gives about -0.088, and OutBack mirrors that with
            // about 1.088.
            return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack:
            return 1 + (kBack + 1) * pow(t - 1, 3.0f) + kBack * pow(t - 1, 2.0f);
        case Ease::InOutBack:
            return t < 0.5f
                       ? (pow(2 * t, 2.0f) * ((kBackInOut + 1) * 2 * t - kBackInOut)) / 2
                       : (pow(2 * t - 2, 2.0f) * ((kBackInOut + 1) * (t * 2 - 2) + kBackInOut) +
                          2) /
                             2;
        case Ease::InBounce:
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
        case Ease::InElastic:
            // The 10.75 sets the phase: at t = 1 the angle is -0.75 * kElastic, a quarter turn
            // back, so the sine is -1 and the curve arrives at 1.
            return -pow(2.0f, 10 * t - 10) * sin((t * 10 - 10.75f) * kElastic);
        case Ease::OutElastic:
            return pow(2.0f, -10 * t) * sin((t * 10 - 0.75f) * kElastic) + 1;
        case Ease::InOutElastic:
            return t < 0.5f
                       ? -(pow(2.0f, 20 * t - 10) * sin((20 * t - 11.125f) * kElasticInOut)) / 2
                       : (pow(2.0f, -20 * t + 10) * sin((20 * t - 11.125f) * kElasticInOut)) / 2 +
                             1;
    }
    // Reached only by a value outside the enum, which then acts as Linear.
    return t;
}

// Needs a row for every enumerator: kEaseCount sizes the array, and a missing row would leave a
// null name for Parse to compare with. Lookups search by value, so row order is free.
constexpr EnumNames<Ease, kEaseCount> kNames{{{
    {Ease::Linear, "Linear"},           {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},         {Ease::InOutSine, "InOutSine"},
    {Ease::InQuad, "InQuad"},           {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},     {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},       {Ease::InOutCubic, "InOutCubic"},
    {Ease::InQuart, "InQuart"},         {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"},   {Ease::InExpo, "InExpo"},
    {Ease::OutExpo, "OutExpo"},         {Ease::InOutExpo, "InOutExpo"},
    {Ease::InCirc, "InCirc"},           {Ease::OutCirc, "OutCirc"},
    {Ease::InOutCirc, "InOutCirc"},     {Ease::InBack, "InBack"},
    {Ease::OutBack, "OutBack"},         {Ease::InOutBack, "InOutBack"},
    {Ease::InBounce, "InBounce"},       {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"}, {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"},   {Ease::InOutElastic, "InOutElastic"},
}}};

}  // namespace

// The negated test also sends NaN to 0.
float Evaluate(Ease ease, float t) {
    // The formulas are off by float noise at the ends (Expo is not even 0 at 0): pin them.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    return Curve(ease, t);
}

const char* EaseName(Ease ease) {
    return kNames.NameOf(ease);
}
// The match is exact, case included; on failure `out` keeps its value.
bool ParseEase(std::string_view name, Ease& out) {
    return kNames.Parse(name, out);
}

void Codec<Ease>::Load(Ease& v, const Json& j, LoadContext& ctx) {
    kNames.Load(v, j, ctx, "ease name");
}

}  // namespace hs
