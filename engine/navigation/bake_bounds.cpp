/*
 * Estimates the grid a navigation bake would need from the bounds of its triangles and turns an
 * excess into a one-line message. Both public checks measure first and pass the cost to
 * FindExcess, whose axis of -1 becomes an empty string. The check for object trees gathers the
 * bake input itself and walks the trees a second time, to pick the objects to name, only when the
 * level is refused. Cell counts stay in double throughout, so a huge or infinite extent can be
 * compared with a limit instead of overflowing an integer.
 */
#include "engine/navigation/bake_bounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/navigation/nav_bake_source.h"
#include "engine/navigation/navigation_static.h"
#include "engine/physics/collider.h"
#include "engine/services/log.h"

namespace hs {

namespace {

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// A count of cells written out in full while it is readable.
std::string Count(double v) {
    // Negated so that not-a-number takes the short form too. A count near 1e38 would need 39
    // digits, more than the buffer holds.
    if (!(v < 1e12)) return Num(v);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

// Cells needed to cover `size` (infinite or not a number when the level is).
double Cells(float size, float cell) {
    // The added cell holds the far edge: a size of 10 in cells of 4 gives floor(2.5) + 1 = 3, and
    // a flat level still has one layer.
    return std::floor(static_cast<double>(size) / cell) + 1;
}

// Within `limit`; false for infinity and not-a-number too.
bool Within(double v, double limit) {
    return v <= limit;
}

// The axis the bake is too large along, or -1.
struct Excess {
    int axis = -1;
    std::string what;  // "its footprint needs 134 x 666740 cells of 0.15 (limit ...)"
    std::string remedy;
};

// The tests run from non-finite to footprint to height, and the first that fails is the one
// reported.
Excess FindExcess(const NavBakeCost& c, const NavBakeSettings& s) {
    Excess e;
    if (!std::isfinite(c.columns()) || !std::isfinite(c.layers)) {
        // Finite corners can end up here as well: y from -3e38 to 3e38 overflows the float
        // subtraction, which leaves only layers infinite and selects axis 1.
        e.axis = !std::isfinite(c.across) ? 0 : !std::isfinite(c.along) ? 2 : 1;
        e.what =
            "its geometry reaches past the largest number (positions, scales or sizes "
            "too large)";
        e.remedy = "bring the values back into range";
        return e;
    }
    const std::string plan = Count(c.across) + " x " + Count(c.along) + " cells of " +
                             Num(s.cellSize) + " (limit " + Count(kMaxNavBakeColumns) + " cells, " +
                             Count(kMaxNavBakeSideCells) + " a side)";
    if (!Within(c.across, kMaxNavBakeSideCells) || !Within(c.along, kMaxNavBakeSideCells) ||
        !Within(c.columns(), kMaxNavBakeColumns)) {
        // The side with more cells is blamed. 5000 x 900 keeps within both side limits, but its
        // 4,500,000 columns exceed 4,194,304, so axis 0 is chosen; equal sides give 2.
        e.axis = Within(c.across, c.along) ? 2 : 0;
        e.what = "its footprint needs " + plan;
        e.remedy = "raise NavMeshBuildSettings.cellSize";
    } else if (!Within(c.layers, kMaxNavBakeLayers)) {
        e.axis = 1;
        e.what = "its height needs " + Count(c.layers) + " layers of " + Num(s.cellHeight) +
                 " (limit " + Count(kMaxNavBakeLayers) + ")";
        e.remedy = "raise NavMeshBuildSettings.cellHeight";
    }
    return e;
}

// The box of each object whose solid colliders go into the bake (the bake's own rule: active
// objects under an enabled NavigationStatic).
struct ObjectBox {
    const GameObject* object;
    Vector3 lo, hi;
    bool finite;  // every corner is a number
};

// inBake is passed by value, so a marker covers its own object and the tree below it but not its
// siblings. An inactive or doomed object cuts off its whole subtree.
void CollectBoxes(GameObject& go, bool inBake, std::vector<ObjectBox>& out) {
    if (!go.activeSelf() || go.isMarkedForDestroy()) return;
    if (auto* marker = go.GetComponent<NavigationStatic>(); marker && marker->enabled())
        inBake = true;
    if (inBake) {
        std::vector<Collider*> colliders;
        go.GetComponents(colliders);
        std::vector<Vector3> triangles;
        for (Collider* c : colliders)
            if (c->enabled() && !c->isTrigger) c->GetWorldTriangles(triangles);
        if (!triangles.empty()) {
            // Starts from a real corner, not from zero, or the box of an object far from the
            // origin would stretch back to it.
            ObjectBox box{&go, triangles[0], triangles[0], true};
            for (const Vector3& p : triangles) {
                box.finite =
                    box.finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
                box.lo = glm::min(box.lo, p);
                box.hi = glm::max(box.hi, p);
            }
            out.push_back(box);
        }
    }
    for (Transform* child : go.transform().children())
        CollectBoxes(child->gameObject(), inBake, out);
}

}  // namespace

NavBakeCost MeasureNavBake(const NavBakeInput& input, const NavBakeSettings& s) {
    NavBakeCost c;
    // Three floats make one point. With fewer there is nothing to bound, and the all-zero cost
    // passes every limit.
    if (input.vertices.size() < 3) return c;
    c.lo = c.hi = Vector3(input.vertices[0], input.vertices[1], input.vertices[2]);
    bool finite = true;
    for (size_t i = 0; i + 2 < input.vertices.size(); i += 3) {
        const Vector3 p(input.vertices[i], input.vertices[i + 1], input.vertices[i + 2]);
        // A comparison with not-a-number is false, so min and max alone would pass it over.
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        c.lo = glm::min(c.lo, p);
        c.hi = glm::max(c.hi, p);
    }
    if (!finite) {
        // The bounds may have skipped the bad corner and look harmless, so all three counts become
        // infinite and FindExcess refuses the level.
        c.across = c.along = c.layers = std::numeric_limits<double>::infinity();
        return c;
    }
    c.across = Cells(c.hi.x - c.lo.x, s.cellSize);
    c.along = Cells(c.hi.z - c.lo.z, s.cellSize);
    c.layers = Cells(c.hi.y - c.lo.y, s.cellHeight);
    return c;
}

std::string NavBakeCostProblem(const NavBakeInput& input, const NavBakeSettings& settings) {
    const Excess e = FindExcess(MeasureNavBake(input, settings), settings);
    if (e.axis < 0) return {};
    return "the level is too large to bake: " + e.what + "; " + e.remedy;
}

std::string NavBakeBoundsProblem(const std::vector<GameObject*>& roots) {
    Log quiet;  // the settings' own problems are reported when the level really bakes
    const NavBakeSource source = GatherNavBakeSource(roots, quiet);
    if (source.empty()) return {};
    const Excess e = FindExcess(MeasureNavBake(source.input, source.settings), source.settings);
    if (e.axis < 0) return {};

    std::vector<ObjectBox> boxes;
    for (GameObject* r : roots) CollectBoxes(*r, false, boxes);
    std::string line = "navigation: the level is too large to bake: " + e.what;
    // Corners that are not finite cannot be ordered reliably by the min and max searches below, so
    // the first object with one is named alone.
    auto unbounded =
        std::find_if(boxes.begin(), boxes.end(), [](const ObjectBox& b) { return !b.finite; });
    if (unbounded != boxes.end()) {
        line += "; at " + unbounded->object->Path() + "; " + e.remedy;
    } else if (!boxes.empty()) {
        const int a = e.axis;
        // Both searches may return the same object, when one oversized object spans the level by
        // itself.
        auto lowest = std::min_element(boxes.begin(), boxes.end(),
                                       [a](auto& x, auto& y) { return x.lo[a] < y.lo[a]; });
        auto highest = std::max_element(boxes.begin(), boxes.end(),
                                        [a](auto& x, auto& y) { return x.hi[a] < y.hi[a]; });
        // The axis number indexes the vectors and this string alike: 2 reads z.
        const char axis = "xyz"[a];
        line += "; stretched along " + std::string(1, axis) + " by " + lowest->object->Path() +
                " (" + axis + " " + Num(lowest->lo[a]) + ") and " + highest->object->Path() + " (" +
                axis + " " + Num(highest->hi[a]) + ")";
        line += "; bring them closer or " + e.remedy;
    } else {
        line += "; " + e.remedy;
    }
    return line;
}

}  // namespace hs
