#include "engine/nav/crowd_step.hpp"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourObstacleAvoidance.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// Few samples, which is plenty for a park's open floor.
const dtObstacleAvoidanceParams kAvoidance = {
    0.5f,   // velBias
    2.0f,   // weightDesVel
    0.75f,  // weightCurVel
    0.75f,  // weightSide
    2.5f,   // weightToi
    1.5f,   // horizTime
    33,     // gridSize
    5,      // adaptiveDivs
    2,      // adaptiveRings
    1,      // adaptiveDepth
};
constexpr int kMaxWalls = 8;  // what an agent's wall outline holds
// Overlaps are worked off over a few passes; each pass removes only part of one, so an agent
// caught between several settles rather than jumping from one to the next.
constexpr int kSeparationPasses = 4;
constexpr float kResolveShare = 0.7f;
// Below this speed an agent is at rest.
constexpr float kRestSpeed = 1e-4f;
// Two agents nearer than this stand on the same spot: no direction between them to part along.
constexpr float kSameSpot = 1e-4f;

bool SameBits(const float* a, const float* b) { return std::memcmp(a, b, 3 * sizeof(float)) == 0; }

bool IsZero(const float* v) { return v[0] == 0 && v[1] == 0 && v[2] == 0; }

// Keeps the agent's nearest neighbours, nearest first (equal distances by slot).
void AddNeighbour(dtCrowdAgent& ag, int slot, float dist2) {
  int at = ag.nneis;
  while (at > 0 && (ag.neis[at - 1].dist > dist2 || (ag.neis[at - 1].dist == dist2 && ag.neis[at - 1].idx > slot))) at--;
  if (at >= DT_CROWDAGENT_MAX_NEIGHBOURS) return;
  const int last = std::min(ag.nneis, DT_CROWDAGENT_MAX_NEIGHBOURS - 1);
  for (int k = last; k > at; --k) ag.neis[k] = ag.neis[k - 1];
  ag.neis[at].idx = slot;
  ag.neis[at].dist = dist2;
  ag.nneis = std::min(ag.nneis + 1, DT_CROWDAGENT_MAX_NEIGHBOURS);
}

}  // namespace

void ResetCorridor(dtPathCorridor& corridor, std::uint32_t ref, const float* pos) {
  if (corridor.getPathCount() == 1 && corridor.getFirstPoly() == ref && SameBits(corridor.getPos(), pos) &&
      SameBits(corridor.getTarget(), pos))
    return;
  corridor.reset(ref, pos);
}

CrowdStep::CrowdStep() = default;

CrowdStep::~CrowdStep() {
  if (avoidance_) dtFreeObstacleAvoidanceQuery(avoidance_);
}

bool CrowdStep::Init(int maxSlots) {
  static_assert(kMaxPolyVerts == DT_VERTS_PER_POLYGON, "a polygon's outline fits");
  maxSlots = std::max(maxSlots, 0);
  workOfSlot_.assign(static_cast<std::size_t>(maxSlots), -1);
  wallsOf_.assign(static_cast<std::size_t>(maxSlots), ~0ull);
  groundOf_.assign(static_cast<std::size_t>(maxSlots), Ground{});
  work_.clear();
  work_.reserve(static_cast<std::size_t>(maxSlots));
  order_.clear();
  order_.reserve(static_cast<std::size_t>(maxSlots));
  orderSlots_.clear();
  orderSlots_.reserve(static_cast<std::size_t>(maxSlots));
  stats_ = {};
  // A query set up again would keep its old buffers (it does not free them), so a rebuilt crowd
  // gets a fresh one.
  if (avoidance_) dtFreeObstacleAvoidanceQuery(avoidance_);
  avoidance_ = dtAllocObstacleAvoidanceQuery();
  return avoidance_ && avoidance_->init(DT_CROWDAGENT_MAX_NEIGHBOURS, kMaxWalls);
}

void CrowdStep::Forget(int slot) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= wallsOf_.size()) return;
  wallsOf_[static_cast<std::size_t>(slot)] = ~0ull;
  groundOf_[static_cast<std::size_t>(slot)] = Ground{};
}

bool CrowdStep::FoundInside(int slot, std::uint32_t ref, std::uint64_t meshVersion, const float* pos) const {
  if (slot < 0 || static_cast<std::size_t>(slot) >= groundOf_.size()) return false;
  const Ground& g = groundOf_[static_cast<std::size_t>(slot)];
  const float at[2] = {pos[0], pos[2]};
  return g.inside && g.version == meshVersion && g.ref == ref && std::memcmp(at, g.insideAt, sizeof at) == 0;
}

CrowdStep::Work* CrowdStep::Find(int slot) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= workOfSlot_.size()) return nullptr;
  const int i = workOfSlot_[static_cast<std::size_t>(slot)];
  return i < 0 ? nullptr : &work_[static_cast<std::size_t>(i)];
}

// Every pair nearer than either one's query range, found by a sweep along x: agents further
// apart than the widest range in x are never compared.
void CrowdStep::FindNeighbours() {
  float widest = 0;
  for (const Work& w : work_) {
    w.agent->nneis = 0;
    widest = std::max(widest, w.agent->params.collisionQueryRange);
  }
  // The same crowd as in the last step keeps its last order to start from, which mostly still
  // holds. Which of two agents level in x comes first changes nothing found: every pair closer
  // in x than the widest range is looked at once either way, and an agent keeps its nearest
  // neighbours by distance and slot whatever order they are offered in.
  bool same = order_.size() == work_.size() && orderSlots_.size() == work_.size();
  for (std::size_t i = 0; same && i < work_.size(); ++i) same = orderSlots_[i] == work_[i].slot;
  if (!same) {
    order_.clear();
    orderSlots_.clear();
    for (std::size_t i = 0; i < work_.size(); ++i) {
      order_.push_back(SortKey{0, static_cast<int>(i)});
      orderSlots_.push_back(work_[i].slot);
    }
  }
  for (SortKey& k : order_) k.x = work_[static_cast<std::size_t>(k.index)].agent->npos[0];
  // Insertion: the crowd is small and mostly in order already.
  for (std::size_t i = 1; i < order_.size(); ++i) {
    const SortKey key = order_[i];
    std::size_t at = i;
    while (at > 0 && order_[at - 1].x > key.x) {
      order_[at] = order_[at - 1];
      at--;
    }
    order_[at] = key;
  }
  for (std::size_t p = 0; p < order_.size(); ++p) {
    Work& wa = work_[static_cast<std::size_t>(order_[p].index)];
    dtCrowdAgent& a = *wa.agent;
    for (std::size_t q = p + 1; q < order_.size(); ++q) {
      Work& wb = work_[static_cast<std::size_t>(order_[q].index)];
      dtCrowdAgent& b = *wb.agent;
      if (b.npos[0] - a.npos[0] > widest) break;
      // Agents on different floors do not meet.
      if (std::fabs(a.npos[1] - b.npos[1]) >= (a.params.height + b.params.height) * 0.5f) continue;
      const float d2 = dtVdist2DSqr(a.npos, b.npos);
      if (d2 < dtSqr(a.params.collisionQueryRange)) AddNeighbour(a, wb.slot, d2);
      if (d2 < dtSqr(b.params.collisionQueryRange)) AddNeighbour(b, wa.slot, d2);
    }
  }
  for (Work& w : work_)
    for (int k = 0; k < w.agent->nneis; ++k) w.agent->neis[k].dist = std::sqrt(w.agent->neis[k].dist);
}

// Picks a velocity near the wanted one that keeps clear of the neighbours and of the walls
// around the agent.
void CrowdStep::Avoid(Work& w, dtNavMeshQuery* query, const dtQueryFilter* filter, std::uint64_t meshVersion) {
  dtCrowdAgent& ag = *w.agent;
  const float range = ag.params.collisionQueryRange;
  std::uint64_t& walls = wallsOf_[static_cast<std::size_t>(w.slot)];
  // The outline reaches a full range around where it was taken, so it serves until the agent
  // has gone a quarter of that or the mesh changed.
  if (walls != meshVersion || dtVdist2DSqr(ag.npos, ag.boundary.getCenter()) > dtSqr(range * 0.25f)) {
    ag.boundary.update(ag.corridor.getFirstPoly(), ag.npos, range, query, filter);
    walls = meshVersion;
  }
  avoidance_->reset();
  for (int k = 0; k < ag.nneis; ++k)
    if (const Work* o = Find(ag.neis[k].idx)) avoidance_->addCircle(o->agent->npos, o->agent->params.radius, o->agent->vel, o->agent->dvel);
  for (int k = 0; k < ag.boundary.getSegmentCount(); ++k) {
    const float* s = ag.boundary.getSegment(k);
    // A wall the agent stands behind does not hem it in.
    if (dtTriArea2D(ag.npos, s, s + 3) < 0.0f) continue;
    avoidance_->addSegment(s, s + 3);
  }
  avoidance_->sampleVelocityAdaptive(ag.npos, ag.params.radius, ag.desiredSpeed, ag.vel, ag.dvel, ag.nvel, &kAvoidance);
  stats_.avoiding++;
}

// Pushes overlapping agents apart, each taking its share of every overlap it is in.
void CrowdStep::Separate() {
  for (int pass = 0; pass < kSeparationPasses; ++pass) {
    bool any = false;
    for (Work& w : work_) {
      dtCrowdAgent& ag = *w.agent;
      dtVset(w.disp, 0, 0, 0);
      int overlaps = 0;
      for (int k = 0; k < ag.nneis; ++k) {
        const Work* o = Find(ag.neis[k].idx);
        if (!o) continue;
        const dtCrowdAgent& other = *o->agent;
        const float reach = ag.params.radius + other.params.radius;
        float diff[3];
        dtVsub(diff, ag.npos, other.npos);
        diff[1] = 0;
        const float d2 = dtVlenSqr(diff);
        if (!(d2 < reach * reach)) continue;
        const float d = std::sqrt(d2);
        if (d < kSameSpot) {
          // One goes each way along x, by slot.
          dtVset(diff, w.slot < o->slot ? -1.0f : 1.0f, 0, 0);
          dtVscale(diff, diff, reach * 0.5f * kResolveShare);
        } else {
          dtVscale(diff, diff, (reach - d) * 0.5f * kResolveShare / d);
        }
        dtVadd(w.disp, w.disp, diff);
        overlaps++;
      }
      if (overlaps > 0) {
        dtVscale(w.disp, w.disp, 1.0f / static_cast<float>(overlaps));
        any = true;
      }
    }
    if (!any) return;
    for (Work& w : work_) {
      if (IsZero(w.disp)) continue;
      dtVadd(w.agent->npos, w.agent->npos, w.disp);
      if (!w.shifted) stats_.separated++;
      w.shifted = true;
    }
  }
}

// Takes the agent from where its corridor stands to its new position over the surface (sliding
// along edges it meets), at the height of the ground there.
void CrowdStep::MoveOnSurface(Work& w, dtNavMeshQuery* query, const dtQueryFilter* filter, std::uint64_t meshVersion) {
  dtCrowdAgent& ag = *w.agent;
  const dtPolyRef ref = ag.corridor.getFirstPoly();
  Ground& g = groundOf_[static_cast<std::size_t>(w.slot)];
  if (g.version != meshVersion || g.ref != ref) {
    g = Ground{};
    g.version = meshVersion;
    g.ref = ref;
    const dtNavMesh* nav = query->getAttachedNavMesh();
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (nav && dtStatusSucceed(nav->getTileAndPolyByRef(ref, &tile, &poly)) && poly->getType() == DT_POLYTYPE_GROUND &&
        poly->vertCount <= kMaxPolyVerts && (poly->flags & filter->getIncludeFlags()) &&
        !(poly->flags & filter->getExcludeFlags())) {
      g.open = true;
      g.nverts = poly->vertCount;
      for (int i = 0; i < g.nverts; ++i) dtVcopy(&g.verts[i * 3], &tile->verts[poly->verts[i] * 3]);
      g.height = g.verts[1];
      g.flat = true;
      for (int i = 1; i < g.nverts; ++i) g.flat = g.flat && g.verts[i * 3 + 1] == g.height;
      // The detail mesh may bend a polygon whose corners are level.
      const std::ptrdiff_t ip = poly - tile->polys;
      if (tile->detailMeshes && ip >= 0 && ip < tile->header->polyCount) {
        const dtPolyDetail& pd = tile->detailMeshes[ip];
        for (unsigned k = 0; k < pd.vertCount; ++k) g.flat = g.flat && tile->detailVerts[(pd.vertBase + k) * 3 + 1] == g.height;
      }
    }
  }
  // Mostly the agent is still on its polygon: the walk over the surface would end on the point
  // itself, so it only needs the ground's height there.
  if (g.open && dtPointInPolygon(ag.npos, g.verts, g.nverts)) {
    g.inside = true;
    g.insideAt[0] = ag.npos[0];
    g.insideAt[1] = ag.npos[2];
    float h = ag.corridor.getPos()[1];
    if (g.flat) h = g.height;
    else query->getPolyHeight(ref, ag.npos, &h);
    ag.npos[1] = h;
    ResetCorridor(ag.corridor, ref, ag.npos);
    return;
  }
  // A failed walk leaves the agent where it stood.
  ag.corridor.movePosition(ag.npos, query, filter);
  dtVcopy(ag.npos, ag.corridor.getPos());
}

void CrowdStep::Run(const std::vector<Member>& members, float dt, dtNavMeshQuery* query, const dtQueryFilter* filter,
                    std::uint64_t meshVersion) {
  stats_ = {};
  work_.clear();
  if (!query || !filter || !avoidance_ || !(dt > 0)) return;
  for (const Member& m : members) {
    dtCrowdAgent* ag = m.agent;
    if (!ag || !ag->active || ag->state != DT_CROWDAGENT_STATE_WALKING) continue;
    if (m.slot < 0 || static_cast<std::size_t>(m.slot) >= workOfSlot_.size() || workOfSlot_[static_cast<std::size_t>(m.slot)] >= 0)
      continue;
    if (!std::isfinite(ag->npos[0]) || !std::isfinite(ag->npos[1]) || !std::isfinite(ag->npos[2])) continue;
    workOfSlot_[static_cast<std::size_t>(m.slot)] = static_cast<int>(work_.size());
    work_.push_back(Work{ag, m.slot, false, false, {0, 0, 0}});
  }
  stats_.members = static_cast<int>(work_.size());

  FindNeighbours();

  // What every agent wants, before any of them picks its velocity: avoidance reads the
  // neighbours' wishes.
  for (Work& w : work_) {
    dtCrowdAgent& ag = *w.agent;
    if (ag.targetState == DT_CROWDAGENT_TARGET_VELOCITY) dtVcopy(ag.dvel, ag.targetPos);
    else dtVset(ag.dvel, 0, 0, 0);
    ag.desiredSpeed = dtVlen(ag.dvel);
    w.moving = !IsZero(ag.vel) || !IsZero(ag.dvel);
    if (w.moving) stats_.moving++;
  }
  for (Work& w : work_) {
    if (!w.moving) continue;
    dtCrowdAgent& ag = *w.agent;
    if ((ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) && ag.nneis > 0 && ag.desiredSpeed > 0)
      Avoid(w, query, filter, meshVersion);
    else
      dtVcopy(ag.nvel, ag.dvel);
  }
  // The velocity turns towards the chosen one no faster than the agent can accelerate.
  for (Work& w : work_) {
    if (!w.moving) continue;
    dtCrowdAgent& ag = *w.agent;
    float dv[3];
    dtVsub(dv, ag.nvel, ag.vel);
    const float change = dtVlen(dv), most = ag.params.maxAcceleration * dt;
    if (change > most) dtVscale(dv, dv, most / change);
    dtVadd(ag.vel, ag.vel, dv);
    if (dtVlen(ag.vel) > kRestSpeed) {
      dtVmad(ag.npos, ag.npos, ag.vel, dt);
      w.shifted = true;
    } else {
      dtVset(ag.vel, 0, 0, 0);
    }
  }

  Separate();

  for (Work& w : work_) {
    if (w.shifted) {
      MoveOnSurface(w, query, filter, meshVersion);
      stats_.moved++;
    }
    workOfSlot_[static_cast<std::size_t>(w.slot)] = -1;
  }
}

}  // namespace engine
