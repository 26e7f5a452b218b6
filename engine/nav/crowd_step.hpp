#pragma once
#include <cstdint>
#include <vector>

struct dtCrowdAgent;
class dtNavMeshQuery;
class dtPathCorridor;
class dtQueryFilter;
class dtObstacleAvoidanceQuery;

namespace engine {

// The corridor's reset to a single polygon at `pos`, skipped when the corridor already holds
// exactly that: an agent's corridor is set to where it stands several times a frame.
void ResetCorridor(dtPathCorridor& corridor, std::uint32_t ref, const float* pos);

// What one step of the crowd did, for tests and benchmarks.
struct CrowdStepStats {
  int members = 0;    // agents the step looked at
  int moving = 0;     // agents with a velocity or a wanted one
  int avoiding = 0;   // agents that sampled velocities round their neighbours
  int separated = 0;  // agents pushed out of another
  int moved = 0;      // agents moved over the surface
};

// Turns the velocities the agents ask for (their move requests) into motion over the mesh, once
// per frame. The agents' records stay in the crowd that holds them; this step reads and writes
// their public fields. It is built for a small crowd in which most agents stand: an agent that
// neither moves nor wants to costs a few comparisons and keeps its record to the bit, avoidance
// runs only where a neighbour is near, and only agents that moved walk the surface.
//
// Everything happens in the order of `members` and of the slots, on the calling thread: the same
// crowd gives the same motion.
class CrowdStep {
 public:
  struct Member {
    int slot;  // the agent's index in the crowd (what neighbour entries name)
    dtCrowdAgent* agent;
  };

  CrowdStep();
  ~CrowdStep();
  CrowdStep(const CrowdStep&) = delete;
  CrowdStep& operator=(const CrowdStep&) = delete;

  // Room for crowd slots 0 .. maxSlots - 1; false when the avoidance query cannot be set up.
  bool Init(int maxSlots);
  // The slot was emptied or refilled: nothing known about it holds any more.
  void Forget(int slot);
  // `meshVersion` tells when the walls an agent keeps its distance from must be looked up again.
  void Run(const std::vector<Member>& members, float dt, dtNavMeshQuery* query, const dtQueryFilter* filter,
           std::uint64_t meshVersion);
  const CrowdStepStats& stats() const { return stats_; }
  // Whether the last step found `pos` (across the ground, to the bit) inside polygon `ref` of
  // the mesh of `meshVersion`, where it left the agent in that slot.
  bool FoundInside(int slot, std::uint32_t ref, std::uint64_t meshVersion, const float* pos) const;

 private:
  struct Work {
    dtCrowdAgent* agent;
    int slot;
    bool moving;   // has or wants a velocity
    bool shifted;  // its position changed this step
    float disp[3];
  };
  static constexpr int kMaxPolyVerts = 6;  // Detour's vertices per polygon
  // The polygon an agent last stood on, as the mesh of `version` has it.
  struct Ground {
    std::uint64_t version = ~0ull;
    std::uint32_t ref = 0;
    bool open = false;  // a ground polygon the filter lets the agent walk
    bool flat = false;  // every point of it has the same height
    float height = 0;
    // The last point the agent was found inside the polygon at (its x and z).
    bool inside = false;
    float insideAt[2] = {};
    int nverts = 0;
    float verts[kMaxPolyVerts * 3] = {};
  };
  struct SortKey {
    float x;
    int index;
  };
  void FindNeighbours();
  void Avoid(Work& w, dtNavMeshQuery* query, const dtQueryFilter* filter, std::uint64_t meshVersion);
  void Separate();
  void MoveOnSurface(Work& w, dtNavMeshQuery* query, const dtQueryFilter* filter, std::uint64_t meshVersion);
  Work* Find(int slot);

  dtObstacleAvoidanceQuery* avoidance_ = nullptr;
  std::vector<Work> work_;
  std::vector<SortKey> order_;           // work_ sorted along x, for the neighbour sweep
  std::vector<int> orderSlots_;          // the slot of each entry of work_ when order_ was made
  std::vector<int> workOfSlot_;          // crowd slot -> index in work_ this step, or -1
  std::vector<std::uint64_t> wallsOf_;   // crowd slot -> mesh version its wall outline was taken on
  std::vector<Ground> groundOf_;         // crowd slot -> the polygon it stood on
  CrowdStepStats stats_;
};

}  // namespace engine
