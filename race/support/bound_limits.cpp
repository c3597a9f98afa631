#include "race/support/bound_limits.h"

#include "engine/render/line_renderer.h"

namespace hs {

void BoundLimits::Start() {
    linerenderer = GetComponent<LineRenderer>();
}

void BoundLimits::Update() {
    if (!linerenderer || !Point1 || !Point2 || !Point3) return;
    const Vector3 p1 = Point1->transform().position();
    const Vector3 p2 = Point2->transform().position();
    const Vector3 p3 = Point3->transform().position();
    const float step = 1.0f / vertexCount;
    points_.clear();
    float s = 0;
    for (;;) {
        const Vector3 a = Vec::Lerp(p1, p2, s);
        const Vector3 b = Vec::Lerp(p2, p3, s);
        points_.push_back(Vec::Lerp(a, b, s));
        const float next = s + step;
        // A step count of 0 or less, or so large that the sum no longer grows, would never
        // reach the end: such a line stops at the points made so far.
        if (!(next > s)) break;
        s = next;
        if (!(s <= 1)) break;
    }
    linerenderer->SetPositions(points_);
}

HS_COMPONENT(BoundLimits) {
    t.field("Point1", &BoundLimits::Point1);
    t.field("Point2", &BoundLimits::Point2);
    t.field("Point3", &BoundLimits::Point3);
    t.field("vertexCount", &BoundLimits::vertexCount);
}

}  // namespace hs
