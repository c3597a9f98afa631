/*
 * Maps HapticFallback values to fixed lower-case names, returned as string literals that the
 * caller must not free.
 */
#include "engine/services/haptics.h"

namespace hs {

const char* HapticFallbackName(HapticFallback f) {
    switch (f) {
        case HapticFallback::None:
            return "none";
        case HapticFallback::Selection:
            return "selection";
        case HapticFallback::Success:
            return "success";
        case HapticFallback::Warning:
            return "warning";
        case HapticFallback::Failure:
            return "failure";
        case HapticFallback::LightImpact:
            return "light impact";
        case HapticFallback::MediumImpact:
            return "medium impact";
        case HapticFallback::HeavyImpact:
            return "heavy impact";
        case HapticFallback::RigidImpact:
            return "rigid impact";
        case HapticFallback::SoftImpact:
            return "soft impact";
    }
    // Reached only by a value outside the enumerators, such as a cast integer; a new enumerator
    // needs its own case above.
    return "none";
}

}  // namespace hs
