#pragma once
// The world's navigation: sets up the mesh when a scene loads (the one stored beside a scene
// file, or a bake from the solid colliders under NavigationStatic markers), answers path and
// surface queries, and moves the enabled agents after Update.
#include <DetourNavMeshQuery.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/navigation/nav_mesh_builder.h"

namespace hs {

class NavMeshAgent;

class NavigationSystem : public WorldSystem {
  public:
    explicit NavigationSystem(World& world);
    ~NavigationSystem() override;

    void SceneLoading(const std::vector<GameObject*>& roots) override;
    void PostUpdate(float dt) override;

    // Bakes again from the active scene's objects (scenes built in code call this
    // once their level geometry exists).
    void Rebake();
    bool hasMesh() const { return query_ != nullptr; }
    enum class MeshOrigin { None, Stored, Baked };
    // Where the current mesh came from: read from the scene's stored mesh, or baked.
    MeshOrigin meshOrigin() const { return origin_; }
    // Grows with every bake: an agent placed on an older mesh finds its place again.
    int meshGeneration() const { return generation_; }

    // Queries used by NavMesh and the agents; every one fails while there is no mesh.
    static dtQueryFilter FilterFor(int areaMask);
    // The mesh point nearest to `point` inside the box of `halfExtents`; 0 when none.
    dtPolyRef FindNearest(const Vector3& point, const Vector3& halfExtents,
                          const dtQueryFilter& filter, Vector3& nearest) const;
    // Corners of the path from start to end, both ends included; a partial path when
    // the end cannot be reached ends at the reachable point nearest to it.
    bool FindCorners(dtPolyRef startRef, const Vector3& start, dtPolyRef endRef, const Vector3& end,
                     const dtQueryFilter& filter, std::vector<Vector3>& corners);
    // Slides `pos` towards `target` over the mesh, staying on it; `pos` gets the surface height.
    void MoveAlongSurface(dtPolyRef& ref, Vector3& pos, const Vector3& target,
                          const dtQueryFilter& filter);
    float SurfaceHeight(dtPolyRef ref, const Vector3& pos, float fallback) const;
    int AreaOf(dtPolyRef ref) const;
    Vector3 NormalOf(dtPolyRef ref) const;

    void AddAgent(NavMeshAgent& agent);
    void RemoveAgent(const NavMeshAgent& agent);

  private:
    struct QueryDeleter {
        void operator()(dtNavMeshQuery* q) const;
    };
    struct StoredMesh {
        std::string path;   // to open
        std::string scene;  // the scene file as named in messages
    };
    void Build(const std::vector<GameObject*>& roots, const StoredMesh* stored);
    void BuildMesh(const std::vector<GameObject*>& roots, const StoredMesh* stored);
    bool Install(const NavMeshTiles& tiles, const NavBakeSettings& settings, std::string& error);
    void Clear();

    // The ground's own height near a mesh height.
    float Refined(float x, float z, float meshY) const;

    NavMeshPtr mesh_;
    WalkableSurface surface_;
    float refineBelow_ = 0, refineAbove_ = 0;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query_;
    int generation_ = 0;
    MeshOrigin origin_ = MeshOrigin::None;
    std::vector<Ref<NavMeshAgent>> agents_;
    // Scratch buffers of the path queries, allocated once.
    std::vector<dtPolyRef> pathPolys_;
    std::vector<float> straightPath_;
};

}  // namespace hs
