#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;
class dtTileCache;

namespace engine {

enum class NavPathStatus { Complete = 0, Partial = 1, Invalid = 2 };

// Build parameters of the walkable mesh, in world units (a NavSettings component in the scene
// overrides the defaults).
struct NavMeshSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float maxClimb = 0.4f;
  float maxSlope = 45.0f;  // degrees
  float cellSize = 0.15f;
  float cellHeight = 0.05f;
  int tileSize = 64;  // cells per tile side
  int maxObstacles = 4096;
};

// A convex outline on the ground plane (x, z) with the height band it occupies.
struct NavFootprint {
  std::vector<Vec2> points;
  float minY = 0;
  float maxY = 0;
};

struct NavBuildInput {
  // Walkable surfaces as triangles (any winding; they are walked from above).
  std::vector<Vec3> vertices;
  std::vector<int> triangles;
  // Fixed obstacles: nothing walks inside them (plus the agent radius).
  std::vector<NavFootprint> obstacles;
  // Named regions: their polygons carry `area` so they can be closed at run time.
  struct Region {
    NavFootprint footprint;
    std::uint8_t area = 0;
  };
  std::vector<Region> regions;
};

// Walkable triangles of the open mesh, welded: three indices per triangle.
struct NavTriangulation {
  std::vector<Vec3> vertices;
  std::vector<int> indices;
};

// What the straight path along a list of polygons keeps from one question to the next: where its
// end lands on its last polygon and the openings between its polygons. Each entry remembers the
// polygons (and mesh version) it was worked out for, so a path that changes only pays for what
// changed, and a stale entry is never used.
struct NavPathMemo {
  struct Portal {
    std::uint32_t from = 0, to = 0;
    float left[3] = {}, right[3] = {};
    unsigned char toType = 0;
    bool known = false, ok = false;
  };
  // A point put onto a polygon's outline, as Detour puts the ends of a straight path.
  struct Clamp {
    bool known = false, ok = false;
    std::uint32_t poly = 0;
    float from[3] = {}, at[3] = {};
  };
  std::uint64_t version = ~0ull;
  Clamp start;  // the last start asked about (an agent asks several things where it stands)
  Clamp end;
  std::vector<Portal> portals;  // portals[i]: from polygon i to polygon i + 1 of the path
  // The path lost its first `k` polygons: the openings after them keep their places.
  void DropFront(int k);
};

// The walkable mesh: Recast builds it tile by tile into a Detour tile cache, so footprints that
// come and go (NavObstacle) only rebuild the tiles they touch, and region polygons carry their own
// area id so a region closes by flipping polygon flags.
class NavMesh {
 public:
  // Polygon flags: every walkable polygon carries kWalk; polygons of a closed region add kClosed.
  static constexpr unsigned short kWalk = 1;
  static constexpr unsigned short kClosed = 2;
  // Area ids: 1..62 are regions, 63 plain walkable floor.
  static constexpr int kFirstRegionArea = 1;
  static constexpr int kLastRegionArea = 62;
  static constexpr int kFloorArea = 63;

  NavMesh();
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  bool Build(const NavBuildInput& input, const NavMeshSettings& settings, std::string* error = nullptr);
  void Clear();
  bool valid() const { return navMesh_ != nullptr; }
  const NavMeshSettings& settings() const { return settings_; }
  // Increases whenever polygons change (tiles rebuilt, region flags): cached paths are stale.
  std::uint64_t version() const { return version_; }
  Vec3 boundsMin() const { return bmin_; }
  Vec3 boundsMax() const { return bmax_; }

  // ---- temporary obstacles ------------------------------------------------------------------
  // A box footprint rotated by `yawRadians` about the vertical axis; widened by the agent radius.
  // Returns the handles to remove it with (big boxes are split so no piece touches too many
  // tiles). Takes effect at the next Flush.
  std::vector<std::uint32_t> AddBox(const Vec3& center, const Vec3& halfExtents, float yawRadians);
  void Remove(const std::vector<std::uint32_t>& handles);
  bool HasPendingChanges() const { return pendingRequests_ > 0; }
  // Rebuilds every tile touched by added or removed obstacles. True when polygons changed.
  bool Flush();

  // ---- regions ------------------------------------------------------------------------------
  void SetAreaClosed(int area, bool closed);
  bool IsAreaClosed(int area) const;

  // ---- queries ------------------------------------------------------------------------------
  // Nearest open polygon within the box `halfExtents` around `point`.
  bool FindNearest(const Vec3& point, const Vec3& halfExtents, std::uint32_t* ref, Vec3* nearest) const;
  // Nearest open point anywhere on the mesh (the search widens until it finds one).
  bool FindNearestAnywhere(const Vec3& point, std::uint32_t* ref, Vec3* nearest) const;
  bool SamplePosition(const Vec3& point, float maxDistance, Vec3& out) const;
  NavPathStatus CalculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const;
  // Walks a straight line along the surface; true when an edge stops it before `to`.
  bool Raycast(const Vec3& from, const Vec3& to, Vec3* hit) const;
  // Corners of the straight path through `polys` from `from` to `to`.
  bool StraightPath(const Vec3& from, const Vec3& to, const std::uint32_t* polys, int count,
                    std::vector<Vec3>& corners, NavPathMemo* memo = nullptr) const;
  // The first `maxPoints` points of Detour's straight path (with their flags when `flags` is
  // given), exactly as it lays them out; with a memo, what depends on the path alone is reused.
  // False when Detour would fail.
  bool StraightPathPoints(const float* from, const float* to, const std::uint32_t* polys, int count, float* points,
                          unsigned char* flags, int maxPoints, int& n, NavPathMemo* memo = nullptr) const;
  // Where that straight path starts and ends (`from` and `to` put onto the first and last
  // polygons, as StraightPath puts them); false when they cannot be found or the path could have
  // more corners than StraightPath reports, so that its length need not end at `end`.
  // The second corner of StraightPath's list, working out no more of the path than that takes;
  // false when a short look does not settle it (the caller then lays out the whole path).
  bool StraightPathNext(const Vec3& from, const Vec3& to, const std::uint32_t* polys, int count, Vec3& next,
                        NavPathMemo* memo = nullptr) const;
  bool StraightPathEnds(const Vec3& from, const Vec3& to, const std::uint32_t* polys, int count, Vec3& start,
                        Vec3& end, NavPathMemo* memo = nullptr) const;
  // Tells the memo that `pos` lies inside polygon `poly` (by the test the straight path's start
  // is put onto its first polygon with), so a path starting there needs no look at the polygon.
  void NoteStartInside(NavPathMemo& memo, std::uint32_t poly, const float* pos) const;
  bool IsPassable(std::uint32_t ref) const;
  const NavTriangulation& Triangulation() const;

  // Placement box used to put agents on the mesh.
  Vec3 PlacementExtents(float agentRadius, float agentHeight) const;

  dtNavMesh* detour() const { return navMesh_; }
  dtNavMeshQuery* query() const { return query_; }
  const dtQueryFilter* filter() const { return filter_.get(); }

 private:
  struct Impl;
  void FlushIfBatchFull();
  bool Clamped(NavPathMemo::Clamp& c, std::uint32_t poly, const float* from, float* at) const;
  bool ClosestOnBoundary(std::uint32_t ref, const float* pos, float* closest) const;
  void Refresh(NavPathMemo& memo) const;
  const NavPathMemo::Portal& PortalOf(NavPathMemo& memo, const std::uint32_t* polys, int i) const;
  Vec3 ClampToBounds(const Vec3& p) const;

  NavMeshSettings settings_;
  std::unique_ptr<Impl> impl_;
  dtNavMesh* navMesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  dtTileCache* tileCache_ = nullptr;
  std::unique_ptr<dtQueryFilter> filter_;
  std::array<bool, 64> closedAreas_{};
  Vec3 bmin_{0}, bmax_{0};
  int pendingRequests_ = 0;
  std::uint64_t version_ = 0;
  mutable NavTriangulation triangulation_;
  mutable std::uint64_t triangulationVersion_ = ~0ull;
};

// Convex hull on the ground plane, counter-clockwise seen from above.
std::vector<Vec2> ConvexHull2D(std::vector<Vec2> points);

// Ground outline of a box given in the local space of `localToWorld` (rotation and scale
// included), with its height band.
NavFootprint BoxFootprint(const Mat4& localToWorld, const Vec3& center, const Vec3& size);

}  // namespace engine
