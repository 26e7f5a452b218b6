#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/nav/crowd_step.hpp"
#include "engine/nav/nav_mesh.hpp"

class dtCrowd;
struct dtCrowdAgent;
struct dtCrowdAgentParams;

namespace engine {

class Scene;
class NavAgent;
class NavObstacle;
class NavRegion;

// Navigation: the walkable mesh built when a scene loads, and the crowd of agents moved once per
// frame (frame step 8). Everything runs on the main thread in a fixed order, so the same inputs
// give the same motion.
//
// The floor is every enabled BoxCollider flagged `navWalkable` (its upward face, in world space);
// colliders flagged `navObstacle` are cut out of it for good (walls, fixed furniture). Things that
// come and go carry a NavObstacle instead; named NavRegion boxes can be closed and reopened.
class NavWorld {
 public:
  NavWorld();
  ~NavWorld();
  NavWorld(const NavWorld&) = delete;
  NavWorld& operator=(const NavWorld&) = delete;

  // Builds the mesh from the scene (again, when one exists) and puts every agent on it.
  void OnSceneLoaded(Scene& scene);
  void OnSceneUnloading(Scene& scene);
  void Tick(Scene& scene, float dt);
  void Rebuild(Scene& scene) { OnSceneLoaded(scene); }

  bool HasMesh() const { return mesh_.valid(); }
  const NavMesh& mesh() const { return mesh_; }
  const NavMeshSettings& settings() const { return mesh_.settings(); }

  // Nearest point of the open mesh within `maxDistance` of `point`.
  bool SamplePosition(const Vec3& point, float maxDistance, Vec3& out);
  // Walks a straight line over the surface from `from` towards `to`; true when an edge of the
  // mesh stops it, with the stopping point in `hit` (else `hit` is the end).
  bool Raycast(const Vec3& from, const Vec3& to, Vec3* hit = nullptr);
  // Corners of the shortest path, starting at `from`; a `to` off the mesh or out of reach gives
  // a partial path to the nearest point that can be reached.
  NavPathStatus CalculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners);
  // Triangles of the open walkable mesh (for picking random points on it).
  const NavTriangulation& Triangulation();

  // Closes or reopens every region of that name; agents whose paths it changes find new ones.
  // False (with a warning) when no region has that name.
  bool SetRegionOpen(const std::string& name, bool open);
  bool IsRegionOpen(const std::string& name) const;
  // What the crowd's last step did.
  const CrowdStepStats& LastCrowdStep() const { return step_.stats(); }

  // ---- called by the navigation components ---------------------------------------------------
  void AddAgent(NavAgent& agent);
  void RemoveAgent(NavAgent& agent);
  void AddObstacle(NavObstacle& obstacle);
  void RemoveObstacle(NavObstacle& obstacle);
  void AddRegion(NavRegion& region);
  void RemoveRegion(NavRegion& region);

 private:
  friend class NavAgent;
  struct ObstacleEntry {
    Ref<NavObstacle> ref;
    std::vector<std::uint32_t> handles;
    bool applied = false;
    Vec3 center{0}, half{0};
    float yaw = 0;
    // What the pose was last looked at with: while these hold, the pose is the one seen then.
    std::uint64_t seenVersion = 0;
    Vec3 seenCenter{0}, seenSize{0};
  };
  // The polygons an agent walks through, from the one it stands on to the end of its path.
  struct AgentPath {
    std::vector<std::uint32_t> polys;
    int count = 0;
    Vec3 pos{0}, target{0};
    NavPathMemo memo;
  };
  struct Hold {
    NavAgent* agent;
    Vec3 position;
  };
  void TearDown();
  void CreateCrowd(int maxAgents);
  // Applies queued obstacle changes; agents whose ground or path changed are fixed up.
  void Refresh();
  void AfterMeshChange();
  void SyncObstacles();
  void ApplyObstacle(ObstacleEntry& e);
  void UnapplyObstacle(ObstacleEntry& e);
  bool ObstaclePose(const NavObstacle& o, Vec3& center, Vec3& half, float& yaw) const;

  // Agents.
  dtCrowdAgent* CrowdAgent(const NavAgent& a) const;
  AgentPath& PathOf(const NavAgent& a) const;
  void ResetPath(AgentPath& p, std::uint32_t ref, const Vec3& pos) const;
  // Moves the start of the path to where the crowd put the agent (standing on `ref`).
  bool FollowPath(AgentPath& p, const Vec3& pos, std::uint32_t ref) const;
  void ShortcutPath(AgentPath& p, const float* next, float range) const;
  // What the crowd is told of an agent; the rest of its parameters follow from these.
  struct Limits {
    float radius, height, maxSpeed, maxAcceleration;
    unsigned char updateFlags;
  };
  Limits LimitsOf(const NavAgent& a) const;
  static unsigned char UpdateFlags(const NavAgent& a, float maxSpeed, float radius);
  static void KeepApplied(NavAgent& a, const dtCrowdAgentParams& p);
  void FillParams(const NavAgent& a, dtCrowdAgentParams& p) const;
  void ApplyParams(NavAgent& a);
  bool JoinCrowd(NavAgent& a, const Vec3& position);
  void LeaveCrowd(NavAgent& a);
  void ClearPathState(NavAgent& a);
  void Halt(NavAgent& a, bool keepVelocity);
  void WarnOffMesh(NavAgent& a, const char* what);
  void Request(NavAgent& a);
  void PlanPath(NavAgent& a);
  void FailPath(NavAgent& a);
  void RefreshCorners(NavAgent& a, dtCrowdAgent& ag);
  float DistanceToEnd(const NavAgent& a, const float* pos) const;
  void Steer(NavAgent& a, float dt);
  void AfterUpdate(NavAgent& a, float dt);
  void Arrive(NavAgent& a, bool snapToEnd, bool inPlace);
  void Turn(NavAgent& a, const dtCrowdAgent& ag, float dt);
  void PlaceObject(NavAgent& a, const Vec3& p);
  static bool Walker(const NavAgent& a);
  const NavAgent* AgentInSlot(int slot) const;
  void AimPastStander(const NavAgent& a, const dtCrowdAgent& ag, const float* next, float* corner) const;
  bool EndTakenByContact(const NavAgent& a, const dtCrowdAgent& ag, float toEnd) const;
  void KeepStandingAgents();

  bool AgentSetDestination(NavAgent& a, const Vec3& target);
  void AgentMove(NavAgent& a, const Vec3& offset);
  bool AgentWarp(NavAgent& a, const Vec3& position);
  void AgentResetPath(NavAgent& a);
  void AgentCorners(const NavAgent& a) const;
  float AgentRemainingAtLeast(const NavAgent& a) const;
  bool AgentNextCorner(const NavAgent& a, Vec3& next) const;
  Vec3 AgentPosition(const NavAgent& a) const;
  Vec3 AgentVelocity(const NavAgent& a) const;
  bool AgentPending(const NavAgent& a) const;

  NavMesh mesh_;
  dtCrowd* crowd_ = nullptr;
  float maxAgentRadius_ = 1.0f;
  std::vector<NavAgent*> byIndex_;  // crowd slot -> agent; cleared when the agent leaves
  mutable std::vector<AgentPath> paths_;  // crowd slot -> the path it follows
  std::vector<Ref<NavAgent>> agents_;
  std::vector<ObstacleEntry> obstacles_;
  std::vector<Ref<NavRegion>> regions_;
  std::map<std::string, int> areaByName_;
  std::vector<Hold> holds_;
  CrowdStep step_;
  std::vector<CrowdStep::Member> crowdNow_;  // the crowd as the current step finds it
  std::vector<std::uint32_t> pathBuffer_;
  std::uint64_t lastMeshVersion_ = 0;
  std::size_t nextToPlan_ = 0;
  // Bumped whenever any agent or the mesh changes: cached corners are stale.
  std::uint64_t stamp_ = 1;
};

}  // namespace engine
