/*
 * Records where an object has been, with each Advance first dropping expired points and then
 * perhaps adding one at the current position.
 */
#include "engine/render/trail_renderer.h"

#include <algorithm>

#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/render_data_system.h"

namespace hs {

void TrailRenderer::Awake() {
    points_.reserve(64);
    if (auto* system = world().system<RenderDataSystem>()) system->Register(*this);
}

void TrailRenderer::Clear() {
    points_.clear();
    laidAny_ = false;
}

void TrailRenderer::Advance(double now) {
    const double lifetime = time;
    // Points lie in time order, so the expired ones form a prefix. With a lifetime of 5 and `now`
    // at 12, a point laid at 6 goes and one laid at 7 stays.
    auto firstAlive = std::find_if(points_.begin(), points_.end(),
                                   [&](const TrailPoint& p) { return now - p.time <= lifetime; });
    points_.erase(points_.begin(), firstAlive);
    if (!emitting) return;
    const Vector3 here = transform().position();
    // Without `laidAny_`, a first point close to the origin would be skipped, since `lastLaid_`
    // starts there.
    if (laidAny_ && Vec::Distance(lastLaid_, here) < minVertexDistance) return;
    points_.push_back({here, now});
    laidAny_ = true;
    lastLaid_ = here;
}

HS_COMPONENT(TrailRenderer) {
    t.inherit<Renderer>();
    t.field("time", &TrailRenderer::time);
    t.field("startWidth", &TrailRenderer::startWidth);
    t.field("endWidth", &TrailRenderer::endWidth);
    t.field("startColor", &TrailRenderer::startColor);
    t.field("endColor", &TrailRenderer::endColor);
    t.field("emitting", &TrailRenderer::emitting);
    t.field("minVertexDistance", &TrailRenderer::minVertexDistance);
}

}  // namespace hs
