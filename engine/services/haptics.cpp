/*
 * Gives each haptic fallback a readable name from one fixed table.
 */
#include "engine/services/haptics.h"

#include "engine/core/enum_names.h"

namespace hs {

namespace {

// A new enumerator needs a row here and a larger count.
constexpr EnumNames<HapticFallback, 10> kFallbackNames{{{
    {HapticFallback::None, "none"},
    {HapticFallback::Selection, "selection"},
    {HapticFallback::Success, "success"},
    {HapticFallback::Warning, "warning"},
    {HapticFallback::Failure, "failure"},
    {HapticFallback::LightImpact, "light impact"},
    {HapticFallback::MediumImpact, "medium impact"},
    {HapticFallback::HeavyImpact, "heavy impact"},
    {HapticFallback::RigidImpact, "rigid impact"},
    {HapticFallback::SoftImpact, "soft impact"},
}}};

}  // namespace

// Passes "none" as the text for a value that has no row.
const char* HapticFallbackName(HapticFallback f) {
    return kFallbackNames.NameOf(f, "none");
}

}  // namespace hs
