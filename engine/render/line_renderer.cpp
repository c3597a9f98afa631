/*
 * Edits a line's point list with index checks and exposes the line's settings to reflection. A bad
 * index is reported through the world's log and the call then returns normally, so callers get no
 * other signal.
 */
#include "engine/render/line_renderer.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"

namespace hs {

namespace {
void ReportBadIndex(const LineRenderer& line, const char* what, int index) {
    line.world().log().Error(std::string("LineRenderer on ") + line.gameObject().Path() + ": " +
                             what + " index " + std::to_string(index) + " is outside 0.." +
                             std::to_string(line.positionCount() - 1));
}
}  // namespace

void LineRenderer::SetPositionCount(int count) {
    // Clamping must come before the cast, because -1 as size_t would ask for an enormous list.
    // Resizing keeps the existing points up to the new count.
    positions.resize(static_cast<size_t>(std::max(count, 0)), Vector3(0, 0, 0));
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
    // Checked while still signed, so that negative indices are caught before the cast below.
    if (index < 0 || index >= positionCount()) {
        ReportBadIndex(*this, "SetPosition", index);
        return;
    }
    positions[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        ReportBadIndex(*this, "GetPosition", index);
        return Vector3(0, 0, 0);
    }
    return positions[static_cast<size_t>(index)];
}

void LineRenderer::SetPositions(const std::vector<Vector3>& points) {
    // Copies the points, so later changes to the caller's list do not affect the line.
    positions.assign(points.begin(), points.end());
}

HS_COMPONENT(LineRenderer) {
    // Brings in the fields registered for Renderer ahead of the line's own.
    t.inherit<Renderer>();
    t.field("positions", &LineRenderer::positions);
    t.field("useWorldSpace", &LineRenderer::useWorldSpace);
    t.field("startColor", &LineRenderer::startColor);
    t.field("endColor", &LineRenderer::endColor);
    t.field("startWidth", &LineRenderer::startWidth);
    t.field("endWidth", &LineRenderer::endWidth);
    t.field("widthMultiplier", &LineRenderer::widthMultiplier);
}

}  // namespace hs
