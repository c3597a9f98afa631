/*
 * Walks object trees, adds the triangles of solid colliders under enabled markers to the bake
 * input together with the marker's area, then reads the tuning. Gatherer hands the area down its
 * recursion and remembers the first settings component it meets; ReadSettings checks that
 * component's values once the walk is over. Fingerprint hashes the stored input and settings in a
 * fixed order, so reordering its steps changes the result for an unchanged level.
 */
#include "engine/navigation/nav_bake_source.h"

#include <DetourNavMesh.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/game_object.h"
#include "engine/navigation/nav_mesh_build_settings.h"
#include "engine/navigation/navigation_static.h"
#include "engine/physics/collider.h"
#include "engine/services/log.h"

namespace hs {

namespace {

// Staged objects have not woken, so activity and the colliders' fields are read directly.
struct Gatherer {
    Gatherer(NavBakeSource& source, Log& l) : out(source), log(l) {}
    NavBakeSource& out;
    Log& log;
    const NavMeshBuildSettings* settings = nullptr;
    // Both scratch lists are shared by the whole recursion. An object finishes with them before
    // its children are visited, so a child may clear them.
    std::vector<Vector3> triangles;
    std::vector<Collider*> colliders;

    // An area of -1 means no enabled marker so far. The nearest marker wins: below a marker of
    // area 1, a child marked 2 bakes its own subtree as 2 while its siblings stay 1.
    void Gather(GameObject& go, bool parentActive, int area) {
        if (!parentActive || !go.activeSelf() || go.isMarkedForDestroy()) return;
        // Looked up before the area test, so the settings may sit on an unmarked object. Parents
        // come before children, and later finds are ignored.
        if (auto* s = go.GetComponent<NavMeshBuildSettings>(); s && !settings) settings = s;
        if (auto* marker = go.GetComponent<NavigationStatic>(); marker && marker->enabled())
            area = CheckedArea(*marker);
        if (area >= 0) {
            colliders.clear();
            go.GetComponents(colliders);
            for (Collider* c : colliders) {
                if (!c->enabled() || c->isTrigger) continue;
                triangles.clear();
                c->GetWorldTriangles(triangles);
                out.input.AddShape(triangles, area);
            }
        }
        for (Transform* child : go.transform().children()) Gather(child->gameObject(), true, area);
    }

    int CheckedArea(const NavigationStatic& marker) const {
        if (marker.area >= 0 && marker.area < kMaxNavAreas) return marker.area;
        // The result is never negative, so a marker with area -2 bakes as 0 and is not mistaken
        // for the unmarked -1.
        int clamped = std::clamp(marker.area, 0, kMaxNavAreas - 1);
        log.Error("navigation: " + marker.gameObject().Path() + " NavigationStatic.area " +
                  std::to_string(marker.area) + " is outside 0.." +
                  std::to_string(kMaxNavAreas - 1) + "; baked as area " + std::to_string(clamped));
        return clamped;
    }
};

std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The scene's tuning, each value checked: a value the bake cannot use falls back to its
// default with an error line naming the object and the field.
NavBakeSettings ReadSettings(const NavMeshBuildSettings* s, Log& log) {
    NavBakeSettings out;
    if (!s) return out;
    // `into` arrives holding the default, so refusing a value means leaving it alone, and the
    // error line can print what stays in use. Both ends of the range are allowed.
    auto take = [&](const char* name, float value, float& into, float lo, float hi) {
        if (std::isfinite(value) && value >= lo && value <= hi) {
            into = value;
            return;
        }
        log.Error("navigation: " + s->gameObject().Path() + " NavMeshBuildSettings." + name +
                  " = " + Num(value) + " is outside " + Num(lo) + ".." + Num(hi) + "; using " +
                  Num(into));
    };
    take("agentRadius", s->agentRadius, out.agentRadius, 0, 50);
    take("agentHeight", s->agentHeight, out.agentHeight, 0.01f, 100);
    take("agentMaxClimb", s->agentMaxClimb, out.agentMaxClimb, 0, 100);
    take("agentMaxSlope", s->agentMaxSlope, out.agentMaxSlope, 0, 89.9f);
    // The lower bound keeps zero out: the grid estimate divides by both cell dimensions.
    take("cellSize", s->cellSize, out.cellSize, 0.01f, 10);
    take("cellHeight", s->cellHeight, out.cellHeight, 0.01f, 10);
    return out;
}

// FNV-1a over 32-bit words, with a final avalanche so nearby inputs land far apart.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void Word(uint32_t w) {
        for (int i = 0; i < 4; ++i) {
            // Shifting takes the low byte first whatever the machine's byte order.
            h ^= (w >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
    void Float(float f) { Word(std::bit_cast<uint32_t>(f)); }
    // Positions are hashed on a grid of 1/1024 unit, so the last bits of the transform
    // arithmetic (which may differ between builds) do not make a stored mesh stale.
    void Position(float v) {
        // 1.5 and 1.5001 both round to 1536. Going through a signed integer keeps negatives well
        // defined: -1.0 wraps to 4294966272.
        Word(static_cast<uint32_t>(static_cast<int64_t>(std::llround(double(v) * 1024.0))));
    }
    // Mixes a copy, leaving the running hash unchanged. Each step can be inverted, so two
    // different states never merge here.
    uint64_t Done() const {
        uint64_t x = h;
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdull;
        x ^= x >> 33;
        x *= 0xc4ceb9fe1a85ec53ull;
        x ^= x >> 33;
        return x;
    }
};

}  // namespace

uint64_t NavBakeSource::Fingerprint() const {
    Hasher h;
    h.Word(kNavBakeRecipe);
    h.Word(static_cast<uint32_t>(DT_NAVMESH_VERSION));
    for (float f : {settings.agentRadius, settings.agentHeight, settings.agentMaxClimb,
                    settings.agentMaxSlope, settings.cellSize, settings.cellHeight})
        h.Float(f);
    // Hashed ahead of the lists, so the count also marks where positions end and areas begin.
    h.Word(static_cast<uint32_t>(input.triangleCount()));
    for (float v : input.vertices) h.Position(v);
    for (unsigned char a : input.areas) h.Word(a);
    return h.Done();
}

NavBakeSource GatherNavBakeSource(const std::vector<GameObject*>& roots, Log& log) {
    NavBakeSource source;
    Gatherer g(source, log);
    for (GameObject* r : roots) g.Gather(*r, true, -1);
    // Without triangles the default settings stay, and out-of-range values are not reported.
    if (!source.empty()) source.settings = ReadSettings(g.settings, log);
    return source;
}

}  // namespace hs
