/*
 * Registers the three weights as reflected fields under their member names; nothing here clamps
 * them to 0..1.
 */
#include "engine/animation/full_body_ik.h"

#include "engine/core/reflection.h"

namespace hs {

HS_COMPONENT(FullBodyBipedIK) {
    t.field("IKPositionWeight", &FullBodyBipedIK::IKPositionWeight);
    t.field("leftFootPositionWeight", &FullBodyBipedIK::leftFootPositionWeight);
    t.field("rightFootPositionWeight", &FullBodyBipedIK::rightFootPositionWeight);
}

}  // namespace hs
