/*
 * Turns walkable triangles into tile layers with Recast, keeps the layers in a Detour tile cache
 * and builds from them a mesh that can change while in use. Build comes first; without it there is
 * no mesh to query. Boxes added or removed wait in a queue until Flush, which a full batch also
 * triggers, while closing an area rewrites polygon flags at once. These changes raise version_, by
 * which the triangulation and the path memos tell that what they hold is stale. Path queries snap
 * their ends to polygons, find a corridor of polygons and pull a string through it.
 */
#include "engine/nav/nav_mesh.hpp"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/core/log.hpp"
#include "engine/core/math.hpp"

namespace engine {

namespace {

// A longer corridor is cut at this length. CalculatePath then sees that the last polygon is not
// the goal's and reports a partial path.
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;
// Obstacle requests per tile-cache update: the cache rebuilds at most 64 distinct tiles per
// batch, and one obstacle piece touches at most four.
constexpr int kRequestsPerBatch = 12;
// Beyond this the grid would not fit in memory in any sensible way.
constexpr long long kMaxCells = 64ll * 1024 * 1024;

// Layers are stored as they are: the park is small and a copy beats any codec here.
struct PlainCompressor final : dtTileCacheCompressor {
  // A copy is as long as its source, so n bytes need room for n. Both directions refuse a shorter
  // buffer before they write to it.
  int maxCompressedSize(const int bufferSize) override { return bufferSize; }
  dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                    const int maxCompressedSize, int* compressedSize) override {
    if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(compressed, buffer, static_cast<std::size_t>(bufferSize));
    *compressedSize = bufferSize;
    return DT_SUCCESS;
  }
  dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                      const int maxBufferSize, int* bufferSize) override {
    if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(buffer, compressed, static_cast<std::size_t>(compressedSize));
    *bufferSize = compressedSize;
    return DT_SUCCESS;
  }
};

// A closed polygon keeps kWalk and gains kClosed, which the filter excludes, so opening it again
// means leaving that one bit out. Area numbers past the end of the table count as open.
unsigned short FlagsFor(unsigned char area, const std::array<bool, 64>& closed) {
  unsigned short flags = NavMesh::kWalk;
  if (area < closed.size() && closed[area]) flags |= NavMesh::kClosed;
  return flags;
}

// Rebuilt tiles get their flags from the current region state.
struct FlagProcess final : dtTileCacheMeshProcess {
  // Borrowed from the mesh, whose constructor sets it before a tile can be built; process() reads
  // it without a null check.
  const std::array<bool, 64>* closed = nullptr;
  void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override {
    for (int i = 0; i < params->polyCount; ++i) polyFlags[i] = FlagsFor(polyAreas[i], *closed);
  }
};


}  // namespace

// Monotone chain.
std::vector<Vec2> ConvexHull2D(std::vector<Vec2> pts) {
  std::sort(pts.begin(), pts.end(), [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  // One or two distinct points enclose no area and come back sorted, not as a hull. MarkFootprint
  // ignores such shapes.
  if (pts.size() < 3) return pts;
  auto cross = [](const Vec2& o, const Vec2& a, const Vec2& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
  std::vector<Vec2> hull(2 * pts.size());
  std::size_t k = 0;
  // Lower chain, left to right. A cross product of 0 or less drops the middle point, so points
  // along a straight edge go too: for (0,0), (1,0), (2,0) it is 0 and (1,0) is dropped.
  for (std::size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) k--;
    hull[k++] = pts[i];
  }
  // Upper chain, right to left. The limit t keeps this pass from removing points of the finished
  // lower chain.
  for (std::size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) k--;
    hull[k++] = pts[i - 1];
  }
  // The upper chain ends on the point the lower one began with, so the last entry is a repeat.
  hull.resize(k - 1);
  return hull;
}

namespace {

struct TileBlob {
  unsigned char* data = nullptr;
  int size = 0;
};

struct FootprintBounds {
  float minX, minZ, maxX, maxZ;
};

// The y of a footprint point holds world z. A footprint without points keeps its inverted bounds
// (minimum FLT_MAX, maximum -FLT_MAX) and so overlaps nothing.
FootprintBounds BoundsOf(const NavFootprint& f) {
  FootprintBounds b{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (const Vec2& p : f.points) {
    b.minX = std::min(b.minX, p.x);
    b.maxX = std::max(b.maxX, p.x);
    b.minZ = std::min(b.minZ, p.y);
    b.maxZ = std::max(b.maxZ, p.y);
  }
  return b;
}

// Compares x and z and leaves height out. Touching counts, so a shape that lies exactly on a
// border is handed to the tiles on both sides.
bool Overlaps(const FootprintBounds& b, const float* tmin, const float* tmax) {
  return b.minX <= tmax[0] && b.maxX >= tmin[0] && b.minZ <= tmax[2] && b.maxZ >= tmin[2];
}

void MarkFootprint(rcContext& ctx, const NavFootprint& f, unsigned char area, rcCompactHeightfield& chf) {
  if (f.points.size() < 3) return;
  std::vector<float> verts;
  verts.reserve(f.points.size() * 3);
  for (const Vec2& p : f.points) {
    verts.push_back(p.x);
    // Recast takes the height range as separate arguments, so the vertices' own height stays 0.
    verts.push_back(0);
    verts.push_back(p.y);
  }
  rcMarkConvexPolyArea(&ctx, verts.data(), static_cast<int>(f.points.size()), f.minY, f.maxY, area, chf);
}

}  // namespace

NavFootprint BoxFootprint(const Mat4& m, const Vec3& center, const Vec3& size) {
  NavFootprint f;
  f.minY = FLT_MAX;
  f.maxY = -FLT_MAX;
  std::vector<Vec2> pts;
  Vec3 h = size * 0.5f;
  // The bits of i choose the corner: i = 5 is binary 101, which gives +x, -y, +z. All eight are
  // needed because the matrix may tilt the box; the footprint is then its whole shadow on the
  // ground, over its full range of heights.
  for (int i = 0; i < 8; ++i) {
    Vec3 local = center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    Vec3 w = Vec3(m * Vec4(local, 1));
    pts.push_back(Vec2(w.x, w.z));
    f.minY = std::min(f.minY, w.y);
    f.maxY = std::max(f.maxY, w.y);
  }
  f.points = ConvexHull2D(std::move(pts));
  return f;
}

// The tile cache keeps pointers to these three, so they live as long as the mesh object and
// outlast the cache that Clear frees.
struct NavMesh::Impl {
  PlainCompressor compressor;
  dtTileCacheAlloc alloc;
  FlagProcess process;
};

// The flag process points into this object, so closedAreas_ must stay at its address for as long
// as tiles are built.
NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) { impl_->process.closed = &closedAreas_; }

NavMesh::~NavMesh() { Clear(); }

// The query refers to the mesh and is freed before it. closedAreas_ is left alone, so areas closed
// earlier are still closed after the next Build. Raising the version even when nothing was built
// makes memos drop answers about the old mesh.
void NavMesh::Clear() {
  if (tileCache_) dtFreeTileCache(tileCache_);
  if (query_) dtFreeNavMeshQuery(query_);
  if (navMesh_) dtFreeNavMesh(navMesh_);
  tileCache_ = nullptr;
  query_ = nullptr;
  navMesh_ = nullptr;
  filter_.reset();
  pendingRequests_ = 0;
  triangulation_ = {};
  triangulationVersion_ = ~0ull;
  version_++;
}

namespace {
NavMeshSettings Sanitized(NavMeshSettings s) {
  auto fix = [](float& v, float lo, float hi, float def) {
    // This test comes before the clamp because a NaN compares false with both limits and would
    // pass through it. An infinite value takes the default as well, not the nearer limit.
    if (!std::isfinite(v)) v = def;
    v = std::clamp(v, lo, hi);
  };
  fix(s.agentRadius, 0.0f, 10.0f, 0.5f);
  fix(s.agentHeight, 0.1f, 20.0f, 2.0f);
  fix(s.maxClimb, 0.0f, 10.0f, 0.4f);
  fix(s.maxSlope, 0.0f, 89.0f, 45.0f);
  fix(s.cellSize, 0.02f, 2.0f, 0.15f);
  fix(s.cellHeight, 0.01f, 1.0f, 0.05f);
  // A tile layer's header stores its width and height in one byte each, so a tile has to stay
  // under 256 cells a side.
  s.tileSize = std::clamp(s.tileSize, 16, 240);
  // Detour's obstacle references keep the obstacle's index in 16 bits, which holds at most 65536
  // values.
  s.maxObstacles = std::clamp(s.maxObstacles, 16, 65000);
  return s;
}
}  // namespace

bool NavMesh::Build(const NavBuildInput& in, const NavMeshSettings& requested, std::string* error) {
  Clear();
  // Failure can come when some of the Detour objects exist already, so everything is cleared again
  // and a failed Build leaves no mesh, not the previous one. `error` may be null.
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    Clear();
    return false;
  };
  settings_ = Sanitized(requested);
  const NavMeshSettings& s = settings_;

  // Walkable triangles, checked and turned to face up.
  std::vector<float> verts;
  // Vertices are copied without checks, even bad ones, so that the triangles' indices still fit.
  // The checks below work on whole triangles.
  verts.reserve(in.vertices.size() * 3);
  for (const Vec3& v : in.vertices) {
    verts.push_back(v.x);
    verts.push_back(v.y);
    verts.push_back(v.z);
  }
  std::vector<int> tris;
  Vec3 bmin(FLT_MAX), bmax(-FLT_MAX);
  const int nv = static_cast<int>(in.vertices.size());
  // One or two indices left over at the end are ignored. A triangle with a bad index or coordinate
  // is skipped, and the build goes on with the rest.
  for (std::size_t t = 0; t + 2 < in.triangles.size(); t += 3) {
    int a = in.triangles[t], b = in.triangles[t + 1], c = in.triangles[t + 2];
    if (a < 0 || b < 0 || c < 0 || a >= nv || b >= nv || c >= nv) continue;
    const Vec3 &va = in.vertices[static_cast<std::size_t>(a)], &vb = in.vertices[static_cast<std::size_t>(b)],
               &vc = in.vertices[static_cast<std::size_t>(c)];
    if (!Finite(va) || !Finite(vb) || !Finite(vc)) continue;
    // A single stray triangle far out would stretch the bounds, and with them the grid, for the
    // whole mesh.
    if (std::fabs(va.x) > 1e6f || std::fabs(va.z) > 1e6f || std::fabs(vb.x) > 1e6f || std::fabs(vb.z) > 1e6f ||
        std::fabs(vc.x) > 1e6f || std::fabs(vc.z) > 1e6f)
      continue;
    // Recast judges slope by the upward part of the normal, so a triangle wound the other way
    // would count as unwalkable. For (0,0,0), (1,0,0), (0,0,1) n.y is -1, and swapping two corners
    // turns it up.
    Vec3 n = glm::cross(vb - va, vc - va);
    if (n.y < 0) std::swap(b, c);
    tris.push_back(a);
    tris.push_back(b);
    tris.push_back(c);
    for (const Vec3* v : {&va, &vb, &vc}) {
      bmin = glm::min(bmin, *v);
      bmax = glm::max(bmax, *v);
    }
  }
  const int nt = static_cast<int>(tris.size() / 3);
  if (nt == 0) return fail("no walkable surface");

  // Why the shift below is 1.99 cells: with ch = 0.05 the lowest floor lies 0.0995 above bmin.y.
  // Recast rounds a span's top up to whole cells, here 2 or 0.1, which is only 0.0005 above the
  // true floor.
  const float cs = s.cellSize, ch = s.cellHeight;
  // The lowest floor lands just under a cell boundary, so agents on it stand at its true height.
  bmin.y -= ch * 1.99f;
  // Headroom over the highest floor. The bounds are kept and later clamp query points, so the
  // position of an agent a little above that floor is not pulled down.
  bmax.y += s.agentHeight + ch * 2;
  bmin.x -= cs;
  bmin.z -= cs;
  bmax.x += cs;
  bmax.z += cs;
  int gw = 0, gh = 0;
  rcCalcGridSize(&bmin.x, &bmax.x, cs, &gw, &gh);
  // Widened before the multiplication, which could overflow an int. With cells of 0.15 the limit
  // of 67,108,864 cells is a square of 8192 cells, about 1229 units a side.
  if (static_cast<long long>(gw) * gh > kMaxCells) return fail("walkable area too large for the cell size");
  const int ts = s.tileSize;
  // Rounded up, so a partly filled last tile counts: 100 cells in tiles of 48 make (100 + 47) / 48
  // = 3.
  const int tw = (gw + ts - 1) / ts, th = (gh + ts - 1) / ts;
  // Height and radius round up and climb rounds down, so the grid does not let an agent through
  // where its true size would not fit. A radius of 0.5 with cells of 0.15 is 3.33 cells and
  // becomes 4.
  const int walkableHeight = static_cast<int>(std::ceil(s.agentHeight / ch));
  const int walkableClimb = static_cast<int>(std::floor(s.maxClimb / ch));
  const int walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cs));
  // Tiles are built one at a time, so each has to see past its own edge. The margin is wider than
  // the erosion, or the tile's rim would be eaten away like a wall. A radius of 4 cells gives 7.
  const int border = walkableRadius + 3;

  // Worked out once, before the tile loops, because the bounds are tested again for each tile.
  std::vector<FootprintBounds> obstacleBounds, regionBounds;
  for (auto& o : in.obstacles) obstacleBounds.push_back(BoundsOf(o));
  for (auto& r : in.regions) regionBounds.push_back(BoundsOf(r.footprint));
  std::vector<FootprintBounds> triBounds(static_cast<std::size_t>(nt));
  for (int t = 0; t < nt; ++t) {
    FootprintBounds b{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (int k = 0; k < 3; ++k) {
      const float* v = &verts[static_cast<std::size_t>(tris[static_cast<std::size_t>(t * 3 + k)]) * 3];
      b.minX = std::min(b.minX, v[0]);
      b.maxX = std::max(b.maxX, v[0]);
      b.minZ = std::min(b.minZ, v[2]);
      b.maxZ = std::max(b.maxZ, v[2]);
    }
    triBounds[static_cast<std::size_t>(t)] = b;
  }

  rcContext ctx(false);
  std::vector<TileBlob> blobs;
  std::vector<int> tileTris;
  std::vector<unsigned char> tileAreas;
  // The layers belong to this function until the tile cache accepts them, so a failure exit taken
  // while some are held has to call this first.
  auto freeBlobs = [&] {
    for (auto& b : blobs) dtFree(b.data);
    blobs.clear();
  };

  for (int ty = 0; ty < th; ++ty) {
    for (int tx = 0; tx < tw; ++tx) {
      rcConfig cfg{};
      cfg.cs = cs;
      cfg.ch = ch;
      cfg.walkableSlopeAngle = s.maxSlope;
      cfg.walkableHeight = walkableHeight;
      cfg.walkableClimb = walkableClimb;
      cfg.walkableRadius = walkableRadius;
      cfg.maxEdgeLen = static_cast<int>(12.0f / cs);
      cfg.maxSimplificationError = 1.3f;
      cfg.minRegionArea = 8 * 8;
      cfg.mergeRegionArea = 20 * 20;
      cfg.maxVertsPerPoly = 6;
      cfg.tileSize = ts;
      cfg.borderSize = border;
      cfg.width = ts + border * 2;
      cfg.height = ts + border * 2;
      const float tcs = static_cast<float>(ts) * cs;
      // The tile's own square, widened by the border on both sides. With 48 cells of 0.15 a tile
      // is 7.2 units wide; with a border of 7 cells, tile 1 reaches from 6.15 to 15.45 past
      // bmin.x.
      cfg.bmin[0] = bmin.x + static_cast<float>(tx) * tcs - static_cast<float>(border) * cs;
      cfg.bmin[1] = bmin.y;
      cfg.bmin[2] = bmin.z + static_cast<float>(ty) * tcs - static_cast<float>(border) * cs;
      cfg.bmax[0] = bmin.x + static_cast<float>(tx + 1) * tcs + static_cast<float>(border) * cs;
      cfg.bmax[1] = bmax.y;
      cfg.bmax[2] = bmin.z + static_cast<float>(ty + 1) * tcs + static_cast<float>(border) * cs;

      tileTris.clear();
      for (int t = 0; t < nt; ++t)
        if (Overlaps(triBounds[static_cast<std::size_t>(t)], cfg.bmin, cfg.bmax))
          for (int k = 0; k < 3; ++k) tileTris.push_back(tris[static_cast<std::size_t>(t * 3 + k)]);
      const int ntt = static_cast<int>(tileTris.size() / 3);
      // A column without triangles gets no layer, and so no tile in the mesh.
      if (ntt == 0) continue;

      rcHeightfield* hf = rcAllocHeightfield();
      if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cs, ch)) {
        rcFreeHeightField(hf);
        freeBlobs();
        return fail("out of memory for the heightfield");
      }
      // Area 0 is unwalkable, and the next call raises only the triangles that are gentle enough.
      // Steep ones are still rasterized, so walls take up space and block the way.
      tileAreas.assign(static_cast<std::size_t>(ntt), 0);
      rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tileTris.data(), ntt, tileAreas.data());
      rcRasterizeTriangles(&ctx, verts.data(), nv, tileTris.data(), tileAreas.data(), ntt, *hf, cfg.walkableClimb);
      // The order matters. This pass can make spans walkable again, such as low kerbs within the
      // climb height; the two after it take away ledges and places with too little headroom. Run
      // last, it could bring back what they removed.
      rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
      rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
      rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

      rcCompactHeightfield* chf = rcAllocCompactHeightfield();
      bool ok = chf && rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf);
      // The compact form holds all that the later steps need, so the large grid goes at once,
      // whether or not the step worked.
      rcFreeHeightField(hf);
      if (!ok) {
        rcFreeCompactHeightfield(chf);
        freeBlobs();
        return fail("could not build the compact heightfield");
      }
      // Obstacles before erosion, so walkers keep their radius from them too.
      for (std::size_t i = 0; i < in.obstacles.size(); ++i)
        if (Overlaps(obstacleBounds[i], cfg.bmin, cfg.bmax)) MarkFootprint(ctx, in.obstacles[i], RC_NULL_AREA, *chf);
      rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
      // Regions come after erosion and mark what is left of the floor. Recast skips unwalkable
      // cells here, so a region cannot open a blocked spot. Where two regions overlap, the later
      // one wins.
      for (std::size_t i = 0; i < in.regions.size(); ++i) {
        unsigned char area = in.regions[i].area;
        // Numbers outside the region range are skipped, so a region cannot erase floor or pass for
        // ordinary ground.
        if (area < kFirstRegionArea || area > kLastRegionArea) continue;
        if (Overlaps(regionBounds[i], cfg.bmin, cfg.bmax)) MarkFootprint(ctx, in.regions[i].footprint, area, *chf);
      }

      // Splits floors that lie above one another into flat layers, since a tile holds one height
      // per cell: a bridge and the path under it become two layers. The border is cut off here.
      rcHeightfieldLayerSet* lset = rcAllocHeightfieldLayerSet();
      ok = lset && rcBuildHeightfieldLayers(&ctx, *chf, cfg.borderSize, cfg.walkableHeight, *lset);
      rcFreeCompactHeightfield(chf);
      if (!ok) {
        rcFreeHeightfieldLayerSet(lset);
        freeBlobs();
        return fail("could not build the heightfield layers");
      }
      for (int i = 0; i < lset->nlayers; ++i) {
        const rcHeightfieldLayer& layer = lset->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        header.ty = ty;
        header.tlayer = i;
        dtVcopy(header.bmin, layer.bmin);
        dtVcopy(header.bmax, layer.bmax);
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);
        TileBlob blob;
        // Copies the layer into a buffer it allocates, so the layer set can be freed while the
        // blob lives on.
        dtStatus st = dtBuildTileCacheLayer(&impl_->compressor, &header, layer.heights, layer.areas, layer.cons,
                                            &blob.data, &blob.size);
        if (dtStatusFailed(st)) {
          rcFreeHeightfieldLayerSet(lset);
          freeBlobs();
          return fail("could not store a tile layer");
        }
        blobs.push_back(blob);
      }
      rcFreeHeightfieldLayerSet(lset);
    }
  }
  // There were triangles, but slope, headroom or erosion can leave none of their area walkable.
  if (blobs.empty()) return fail("the walkable surface is too small for the agent");

  const int layerCount = static_cast<int>(blobs.size());
  // Bits needed to number the tiles, rounded up: 5 layers go to 8, which is 3 bits. Layers are
  // counted, not columns, because each becomes a tile of its own.
  const unsigned tileBits = dtIlog2(dtNextPow2(static_cast<unsigned>(layerCount)));
  if (tileBits > 14) {
    freeBlobs();
    return fail("too many navigation tiles; raise the tile size");
  }

  tileCache_ = dtAllocTileCache();
  navMesh_ = dtAllocNavMesh();
  query_ = dtAllocNavMeshQuery();
  if (!tileCache_ || !navMesh_ || !query_) {
    freeBlobs();
    return fail("out of memory for the navigation mesh");
  }
  dtTileCacheParams tcp{};
  // The cache and the mesh must share the origin and tile size used for rasterizing, or tiles
  // would land beside the floor they came from.
  dtVcopy(tcp.orig, &bmin.x);
  tcp.cs = cs;
  tcp.ch = ch;
  tcp.width = ts;
  tcp.height = ts;
  // In world units here, where the Recast settings above count cells.
  tcp.walkableHeight = s.agentHeight;
  tcp.walkableRadius = s.agentRadius;
  tcp.walkableClimb = s.maxClimb;
  tcp.maxSimplificationError = 1.3f;
  tcp.maxTiles = layerCount;
  tcp.maxObstacles = s.maxObstacles;
  if (dtStatusFailed(tileCache_->init(&tcp, &impl_->alloc, &impl_->compressor, &impl_->process))) {
    freeBlobs();
    return fail("could not set up the tile cache");
  }
  dtNavMeshParams nmp{};
  dtVcopy(nmp.orig, &bmin.x);
  nmp.tileWidth = static_cast<float>(ts) * cs;
  nmp.tileHeight = static_cast<float>(ts) * cs;
  nmp.maxTiles = 1 << tileBits;
  // Detour's 32-bit references leave 22 bits for tile and polygon together, the rest being a
  // counter that exposes stale references. With 3 tile bits the polygon gets min(16, 19) = 16; at
  // the limit of 14 it gets 8, or 256 polygons a tile.
  nmp.maxPolys = 1 << std::min(16u, 22u - tileBits);
  if (dtStatusFailed(navMesh_->init(&nmp))) {
    freeBlobs();
    return fail("could not set up the navigation mesh");
  }
  // The size of the search's node pool. A search that runs out ends at the best polygon reached,
  // which CalculatePath reports as partial.
  if (dtStatusFailed(query_->init(navMesh_, 4096))) {
    freeBlobs();
    return fail("could not set up the path query");
  }
  for (std::size_t i = 0; i < blobs.size(); ++i) {
    // On success the cache owns the data and frees it. A refused layer is still owned here, so it
    // is freed and the build goes on without it.
    dtStatus st = tileCache_->addTile(blobs[i].data, blobs[i].size, DT_COMPRESSEDTILE_FREE_DATA, nullptr);
    if (dtStatusFailed(st)) dtFree(blobs[i].data);
    blobs[i].data = nullptr;
  }
  blobs.clear();
  // Done once all layers are in the cache; this is where polygons are made and FlagProcess gives
  // them their flags.
  for (int ty = 0; ty < th; ++ty)
    for (int tx = 0; tx < tw; ++tx) tileCache_->buildNavMeshTilesAt(tx, ty, navMesh_);

  filter_ = std::make_unique<dtQueryFilter>();
  filter_->setIncludeFlags(kWalk);
  filter_->setExcludeFlags(kClosed);
  bmin_ = bmin;
  bmax_ = bmax;
  version_++;
  return true;
}

// ---- obstacles -------------------------------------------------------------------------------

void NavMesh::FlushIfBatchFull() {
  // Twelve requests at up to four tiles each touch at most 48, which stays under the limit of 64.
  if (pendingRequests_ >= kRequestsPerBatch) Flush();
}

// Queues the box as one or more obstacles and returns their handles, which the caller needs for
// Remove. The list is empty without a mesh or for input that is not finite. When room runs out it
// holds the pieces queued so far, so those can still be removed.
std::vector<std::uint32_t> NavMesh::AddBox(const Vec3& center, const Vec3& halfExtents, float yaw) {
  std::vector<std::uint32_t> out;
  if (!tileCache_ || !Finite(center) || !Finite(halfExtents) || !std::isfinite(yaw)) return out;
  Vec3 h = glm::abs(halfExtents);
  const float r = settings_.agentRadius;
  // Pieces small enough that, turned any way and widened by the radius, they span two tiles
  // per axis at most.
  const float tileWorld = static_cast<float>(settings_.tileSize) * settings_.cellSize;
  // A square turned by 45 degrees is √2 times as wide, hence the divisor just above that. A tile
  // of 7.2 with radius 0.5 and cells of 0.15 gives 5.9 / 1.4143, about 4.17, so a box 10 wide is
  // cut into 3.
  float piece = (tileWorld - 2 * r - 2 * settings_.cellSize) / 1.4143f;
  // With small tiles and a large radius the room above can shrink to nothing or below; a quarter
  // tile keeps the divisor positive.
  if (piece < tileWorld * 0.25f) piece = tileWorld * 0.25f;
  // A box without width still makes one piece, and the upper limit holds a huge one to 64 by 64
  // pieces.
  const int nx = std::clamp(static_cast<int>(std::ceil(2 * h.x / piece)), 1, 64);
  const int nz = std::clamp(static_cast<int>(std::ceil(2 * h.z / piece)), 1, 64);
  const float c = std::cos(yaw), sn = std::sin(yaw);
  // The band of floor heights the box shuts: from an agent height below it to its top.
  const float top = center.y + h.y;
  // For a box from y 0 to 2 and an agent 2 high the band is -2 to 2. A floor at -1.5 is shut
  // because only 1.5 of headroom is left under the box.
  const float bottom = center.y - h.y - settings_.agentHeight;
  for (int iz = 0; iz < nz; ++iz) {
    for (int ix = 0; ix < nx; ++ix) {
      // Centres of equal strips: with h.x = 3 and two pieces they are -1.5 and 1.5.
      float lx = -h.x + (2 * h.x) * (static_cast<float>(ix) + 0.5f) / static_cast<float>(nx);
      float lz = -h.z + (2 * h.z) * (static_cast<float>(iz) + 0.5f) / static_cast<float>(nz);
      // Same turn as a rotation of `yaw` about +Y: local +Z goes towards +X.
      float wx = center.x + c * lx + sn * lz;
      float wz = center.z - sn * lx + c * lz;
      float pc[3] = {wx, (top + bottom) * 0.5f, wz};
      // Tiles are not eroded again around obstacles added later, so the radius is added to the box
      // itself. Neighbouring pieces overlap by it, which does no harm.
      float ph[3] = {h.x / static_cast<float>(nx) + r, (top - bottom) * 0.5f, h.z / static_cast<float>(nz) + r};
      dtObstacleRef ref = 0;
      FlushIfBatchFull();
      dtStatus st = tileCache_->addBoxObstacle(pc, ph, yaw, &ref);
      // This detail means that the request queue is full, not the obstacle table. Flushing empties
      // the queue, so one more try is worth making; a full table fails without it.
      if (dtStatusFailed(st) && dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) {
        Flush();
        st = tileCache_->addBoxObstacle(pc, ph, yaw, &ref);
      }
      if (dtStatusFailed(st)) {
        Log::Error("Navigation: no room for another obstacle (raise NavSettings.maxObstacles)");
        return out;
      }
      pendingRequests_++;
      out.push_back(ref);
    }
  }
  return out;
}

// Takes the handles AddBox returned. The floor opens again at the next Flush, and a batch that
// fills up on the way is flushed from here.
void NavMesh::Remove(const std::vector<std::uint32_t>& handles) {
  if (!tileCache_) return;
  for (std::uint32_t ref : handles) {
    FlushIfBatchFull();
    dtStatus st = tileCache_->removeObstacle(ref);
    if (dtStatusFailed(st) && dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) {
      Flush();
      st = tileCache_->removeObstacle(ref);
    }
    // Counts accepted requests alone, so refused handles by themselves do not make Flush raise the
    // version.
    if (dtStatusSucceed(st)) pendingRequests_++;
  }
}

// Applies the queued requests. False means that nothing was waiting and the version stands, so
// cached paths remain valid; callers can flush often at little cost.
bool NavMesh::Flush() {
  if (!tileCache_ || pendingRequests_ == 0) return false;
  bool upToDate = false;
  // Each call rebuilds one tile; a batch touches at most 64.
  for (int guard = 0; guard < 1000 && !upToDate; ++guard) {
    if (dtStatusFailed(tileCache_->update(0, navMesh_, &upToDate))) break;
  }
  pendingRequests_ = 0;
  version_++;
  return true;
}

// ---- regions ---------------------------------------------------------------------------------

void NavMesh::SetAreaClosed(int area, bool closed) {
  if (area < 0 || area >= static_cast<int>(closedAreas_.size())) return;
  // An unchanged state returns before the version is raised, which would make cached answers be
  // worked out again for nothing.
  if (closedAreas_[static_cast<std::size_t>(area)] == closed) return;
  closedAreas_[static_cast<std::size_t>(area)] = closed;
  // Without a mesh the choice is just remembered; FlagProcess applies it when tiles are built.
  if (!navMesh_) return;
  // Read through a const pointer because Detour's non-const getTile is private and would be picked
  // for a non-const mesh.
  const dtNavMesh* nm = navMesh_;
  for (int i = 0; i < nm->getMaxTiles(); ++i) {
    const dtMeshTile* tile = nm->getTile(i);
    if (!tile || !tile->header) continue;
    dtPolyRef base = nm->getPolyRefBase(tile);
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& poly = tile->polys[p];
      if (poly.getArea() != area) continue;
      navMesh_->setPolyFlags(base | static_cast<dtPolyRef>(p), FlagsFor(poly.getArea(), closedAreas_));
    }
  }
  // No shape changed, but kept paths may cross the area and the triangulation leaves closed
  // polygons out.
  version_++;
}

bool NavMesh::IsAreaClosed(int area) const {
  return area >= 0 && area < static_cast<int>(closedAreas_.size()) && closedAreas_[static_cast<std::size_t>(area)];
}

// ---- queries ---------------------------------------------------------------------------------

Vec3 NavMesh::ClampToBounds(const Vec3& p) const { return glm::clamp(p, bmin_, bmax_); }

Vec3 NavMesh::PlacementExtents(float agentRadius, float agentHeight) const {
  float r = std::isfinite(agentRadius) ? std::max(agentRadius, 0.0f) : 0.5f;
  float hgt = std::isfinite(agentHeight) ? std::max(agentHeight, 0.0f) : 2.0f;
  // The widest of several needs, so thin agents and coarse cells still find floor. Radii of 0.5
  // and cells of 0.15 give max(1, 1, 0.6, 0.5) = 1.
  float horizontal = std::max({2 * r, 2 * settings_.agentRadius, 4 * settings_.cellSize, 0.5f});
  float vertical = std::max({hgt, settings_.agentHeight, 1.0f});
  return Vec3(horizontal, vertical, horizontal);
}

// On failure *ref is 0 and *nearest keeps its old value. Both pointers may be null.
bool NavMesh::FindNearest(const Vec3& point, const Vec3& ext, std::uint32_t* ref, Vec3* nearest) const {
  if (ref) *ref = 0;
  if (!query_ || !Finite(point) || !Finite(ext)) return false;
  // The box must stay inside the mesh bounds: the query walks every tile column it spans.
  Vec3 lo = glm::max(point - ext, bmin_), hi = glm::min(point + ext, bmax_);
  if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return false;
  // The search measures from the clamped point, and half takes the longer side so that lo and hi
  // are both covered. With bounds 0 to 100, a point at 103 and a reach of 5, lo is 98, the centre
  // 100 and half 2. The floor of 0.01 keeps the box from being flat.
  Vec3 center = ClampToBounds(point);
  Vec3 half = glm::max(glm::max(center - lo, hi - center), Vec3(0.01f));
  dtPolyRef found = 0;
  float out[3];
  // Detour reports success with reference 0 when the box holds no polygon, so both are tested.
  if (dtStatusFailed(query_->findNearestPoly(&center.x, &half.x, filter_.get(), &found, out)) || !found) return false;
  if (ref) *ref = found;
  if (nearest) *nearest = Vec3(out[0], out[1], out[2]);
  return true;
}

bool NavMesh::FindNearestAnywhere(const Vec3& point, std::uint32_t* ref, Vec3* nearest) const {
  if (!query_ || !Finite(point)) return false;
  Vec3 c = ClampToBounds(point);
  Vec3 span = bmax_ - bmin_;
  float reach = std::max(span.x, span.z);
  // The height covers the whole mesh from the start and only the width doubles, so a target near
  // the mesh costs one small search. For a span of 100 the half widths run 1, 2, 4 up to 128,
  // eight tries at most.
  Vec3 ext(1.0f, std::max(settings_.agentHeight, span.y), 1.0f);
  for (int i = 0; i < 32; ++i) {
    if (FindNearest(c, ext, ref, nearest)) return true;
    if (ext.x > reach) break;
    ext.x *= 2;
    ext.z *= 2;
  }
  return false;
}

bool NavMesh::SamplePosition(const Vec3& point, float maxDistance, Vec3& out) const {
  if (!std::isfinite(maxDistance) || maxDistance < 0) return false;
  Vec3 found;
  if (!FindNearest(point, Vec3(maxDistance), nullptr, &found)) return false;
  // The search box reaches further at its corners than maxDistance, up to 1.73 times as far, so
  // the true distance is checked. `out` is written on success alone.
  if (glm::distance(found, point) > maxDistance) return false;
  out = found;
  return true;
}

namespace {
// The corners Detour finds, less those within 1e-4 of the one kept before.
template <class Out>
void KeepDistinctCorners(const float* pts, int n, Out&& keep) {
  Vec3 last(0);
  for (int i = 0; i < n; ++i) {
    Vec3 p(pts[i * 3], pts[i * 3 + 1], pts[i * 3 + 2]);
    // Compared with the last corner kept, so a run of tiny steps cannot slip through one by one.
    // The first corner skips the test because `last` is not yet a real corner.
    if (i > 0 && glm::distance(last, p) < 1e-4f) continue;
    last = p;
    if (!keep(p)) return;
  }
}
}  // namespace

namespace {
// The opening from polygon `from` into its neighbour `to`, seen from `from` (left and right),
// narrowed to the part a link across a tile border covers; false when they are not neighbours.
bool PortalPoints(const dtNavMesh& nav, dtPolyRef from, dtPolyRef to, float* left, float* right, unsigned char& toType) {
  const dtMeshTile* fromTile = nullptr;
  const dtPoly* fromPoly = nullptr;
  const dtMeshTile* toTile = nullptr;
  const dtPoly* toPoly = nullptr;
  if (dtStatusFailed(nav.getTileAndPolyByRef(from, &fromTile, &fromPoly))) return false;
  if (dtStatusFailed(nav.getTileAndPolyByRef(to, &toTile, &toPoly))) return false;
  toType = toPoly->getType();
  const dtLink* link = nullptr;
  for (unsigned int i = fromPoly->firstLink; i != DT_NULL_LINK; i = fromTile->links[i].next)
    if (fromTile->links[i].ref == to) {
      link = &fromTile->links[i];
      break;
    }
  if (!link) return false;
  // A connection that is not floor opens at one of its vertices.
  if (fromPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION) {
    dtVcopy(left, &fromTile->verts[fromPoly->verts[link->edge] * 3]);
    dtVcopy(right, left);
    return true;
  }
  if (toPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION) {
    // The connection's own link back to `from` tells which of its two ends touches this polygon.
    for (unsigned int i = toPoly->firstLink; i != DT_NULL_LINK; i = toTile->links[i].next)
      if (toTile->links[i].ref == from) {
        dtVcopy(left, &toTile->verts[toPoly->verts[toTile->links[i].edge] * 3]);
        dtVcopy(right, left);
        return true;
      }
    return false;
  }
  const float* v0 = &fromTile->verts[fromPoly->verts[link->edge] * 3];
  // Edge i runs from vertex i to the next and wraps round: in a polygon of 5, edge 4 joins
  // vertices 4 and 0.
  const float* v1 = &fromTile->verts[fromPoly->verts[(link->edge + 1) % static_cast<int>(fromPoly->vertCount)] * 3];
  dtVcopy(left, v0);
  dtVcopy(right, v1);
  // Side 0xff marks a link within one tile, which spans the whole edge. Across a border, bmin and
  // bmax are 255ths of the edge: on an edge from 0 to 10, the values 51 and 204 leave 2 to 8.
  if (link->side != 0xff && (link->bmin != 0 || link->bmax != 255)) {
    const float s = 1.0f / 255.0f;
    dtVlerp(left, v0, v1, link->bmin * s);
    dtVlerp(right, v0, v1, link->bmax * s);
  }
  return true;
}
}  // namespace

// Portal i lies between corridor polygons i and i + 1, so when k polygons leave the front the
// openings must shift with them. Skipping this would cost repeated work, not wrong answers, since
// PortalOf checks the polygons.
void NavPathMemo::DropFront(int k) {
  if (k <= 0) return;
  const std::size_t n = std::min(portals.size(), static_cast<std::size_t>(k));
  portals.erase(portals.begin(), portals.begin() + static_cast<std::ptrdiff_t>(n));
}

// Must run before a memo is read or filled: polygons may have changed under a new version even
// where their references look the same.
void NavMesh::Refresh(NavPathMemo& memo) const {
  if (memo.version == version_) return;
  memo.version = version_;
  memo.start.known = false;
  memo.end.known = false;
  memo.portals.clear();
}

// Needs a built mesh, which its callers check through query_. For a point inside, the answer keeps
// the point's own height, not that of the surface.
bool NavMesh::ClosestOnBoundary(std::uint32_t ref, const float* pos, float* closest) const {
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  if (dtVisfinite(pos) && dtStatusSucceed(navMesh_->getTileAndPolyByRef(ref, &tile, &poly))) {
    float verts[DT_VERTS_PER_POLYGON * 3];
    const int nv = poly->vertCount;
    for (int i = 0; i < nv; ++i) dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    // Inside (by the same test) Detour answers with the point itself; only a point outside
    // needs its search of the edges.
    if (dtPointInPolygon(pos, verts, nv)) {
      dtVcopy(closest, pos);
      return true;
    }
  }
  return dtStatusSucceed(query_->closestPointOnPolyBoundary(ref, pos, closest));
}

bool NavMesh::Clamped(NavPathMemo::Clamp& c, std::uint32_t poly, const float* from, float* at) const {
  // Compared bit for bit, so a hit gives exactly what a new search would. A failed search is kept
  // as well and not tried again for the same input.
  if (!c.known || c.poly != poly || std::memcmp(c.from, from, sizeof c.from) != 0) {
    c.known = true;
    c.poly = poly;
    dtVcopy(c.from, from);
    c.ok = ClosestOnBoundary(poly, from, c.at);
  }
  if (c.ok) dtVcopy(at, c.at);
  return c.ok;
}

// The caller vouches that `pos` lies inside `poly`, and the stored answer is then the point
// itself, as ClosestOnBoundary would give. Refresh comes first, or the next query could throw the
// note away.
void NavMesh::NoteStartInside(NavPathMemo& memo, std::uint32_t poly, const float* pos) const {
  if (!dtVisfinite(pos)) return;
  Refresh(memo);
  NavPathMemo::Clamp& c = memo.start;
  c.known = true;
  c.ok = true;
  c.poly = poly;
  dtVcopy(c.from, pos);
  dtVcopy(c.at, pos);
}

// The portal list must already be long enough for i. Both polygons are compared, so after a
// corridor changed only the openings that differ are looked up again.
const NavPathMemo::Portal& NavMesh::PortalOf(NavPathMemo& memo, const std::uint32_t* polys, int i) const {
  NavPathMemo::Portal& p = memo.portals[static_cast<std::size_t>(i)];
  if (!p.known || p.from != polys[i] || p.to != polys[i + 1]) {
    p.known = true;
    p.from = polys[i];
    p.to = polys[i + 1];
    p.ok = PortalPoints(*navMesh_, p.from, p.to, p.left, p.right, p.toType);
  }
  return p;
}

// Detour's string pulling (options none), step for step, with the end of the path and the
// openings between its polygons taken from the memo: the same float operations on the same
// values give the same points.
bool NavMesh::StraightPathPoints(const float* from, const float* to, const std::uint32_t* polys, int count, float* points,
                                 unsigned char* flags, int maxPoints, int& n, NavPathMemo* memo) const {
  // True with n points also covers a list cut short at maxPoints; the points are then the
  // beginning of the path.
  n = 0;
  if (!query_) return false;
  if (!memo) {
    return dtStatusSucceed(query_->findStraightPath(from, to, polys, count, points, flags, nullptr, &n, maxPoints));
  }
  if (!dtVisfinite(from) || !dtVisfinite(to) || !polys || count <= 0 || !polys[0] || maxPoints <= 0) return false;
  Refresh(*memo);
  float start[3], end[3];
  if (!Clamped(memo->start, polys[0], from, start) || !Clamped(memo->end, polys[count - 1], to, end)) return false;
  // Grown before the walk, so references to entries hold during it. Entries left from a longer
  // corridor stay and are checked by their polygons when used.
  if (memo->portals.size() < static_cast<std::size_t>(count - 1)) memo->portals.resize(static_cast<std::size_t>(count - 1));

  // False once the list is full or ends.
  auto append = [&](const float* pos, unsigned char f) {
    // A point equal to the last one is merged and passes on its flag, so an end that falls on the
    // last corner still marks it as the end.
    if (n > 0 && dtVequal(&points[(n - 1) * 3], pos)) {
      if (flags) flags[n - 1] = f;
      return true;
    }
    dtVcopy(&points[n * 3], pos);
    if (flags) flags[n] = f;
    n++;
    return n < maxPoints && f != DT_STRAIGHTPATH_END;
  };
  if (!append(start, DT_STRAIGHTPATH_START)) return true;
  if (count > 1) {
    float apex[3], left[3], right[3];
    dtVcopy(apex, start);
    dtVcopy(left, apex);
    dtVcopy(right, apex);
    int apexIndex = 0, leftIndex = 0, rightIndex = 0;
    unsigned char leftType = 0, rightType = 0;
    std::uint32_t leftRef = polys[0], rightRef = polys[0];
    // The funnel closed on one side: that side's point is the next corner and the new apex, and
    // the walk starts again after it. False once the list is full or ends.
    auto corner = [&](const float* side, std::uint32_t ref, unsigned char type, int index, int& i) {
      dtVcopy(apex, side);
      apexIndex = index;
      unsigned char f = 0;
      // A side taken from the path's end carries reference 0, since no polygon follows it; the
      // corner is then the end itself.
      if (!ref) f = DT_STRAIGHTPATH_END;
      else if (type == DT_POLYTYPE_OFFMESH_CONNECTION) f = DT_STRAIGHTPATH_OFFMESH_CONNECTION;
      if (!append(apex, f)) return false;
      dtVcopy(left, apex);
      dtVcopy(right, apex);
      leftIndex = rightIndex = apexIndex;
      i = apexIndex;
      return true;
    };
    for (int i = 0; i < count; ++i) {
      // After the last polygon both sides are the end point, which closes the funnel on it.
      const float* l = end;
      const float* r = end;
      unsigned char toType = DT_POLYTYPE_GROUND;
      if (i + 1 < count) {
        const NavPathMemo::Portal& p = PortalOf(*memo, polys, i);
        if (!p.ok) {
          // The next polygon is gone: the path so far, ending on this one.
          float cut[3];
          if (dtStatusFailed(query_->closestPointOnPolyBoundary(polys[i], to, cut))) return false;
          append(cut, 0);
          return true;
        }
        l = p.left;
        r = p.right;
        toType = p.toType;
        if (i == 0) {
          float t;
          // A start that lies on the first opening sees it edge-on, and the signs of the areas
          // would mean nothing, so this opening is skipped.
          if (dtDistancePtSegSqr2D(apex, l, r, t) < dtSqr(0.001f)) continue;
        }
      }
      // Right side: a point on or inside the current right edge narrows the funnel. If it has also
      // crossed the left edge, the path must bend round the left point. While the right side still
      // equals the apex, the new point is taken as it is.
      if (dtTriArea2D(apex, right, r) <= 0.0f) {
        if (dtVequal(apex, right) || dtTriArea2D(apex, left, r) > 0.0f) {
          dtVcopy(right, r);
          rightRef = i + 1 < count ? polys[i + 1] : 0;
          rightType = toType;
          rightIndex = i;
        } else {
          if (!corner(left, leftRef, leftType, leftIndex, i)) return true;
          continue;
        }
      }
      // Left side, mirrored. In (x, z), with apex (0,0), right (1,1) and a new left point (2.5,2),
      // the area against the right is 2.5 * 1 - 1 * 2 = 0.5. That is not below 0, so the sides
      // have crossed and (1,1) becomes a corner.
      if (dtTriArea2D(apex, left, l) >= 0.0f) {
        if (dtVequal(apex, left) || dtTriArea2D(apex, right, l) < 0.0f) {
          dtVcopy(left, l);
          leftRef = i + 1 < count ? polys[i + 1] : 0;
          leftType = toType;
          leftIndex = i;
        } else {
          if (!corner(right, rightRef, rightType, rightIndex, i)) return true;
          continue;
        }
      }
    }
  }
  append(end, DT_STRAIGHTPATH_END);
  return true;
}

bool NavMesh::StraightPathNext(const Vec3& from, const Vec3& to, const std::uint32_t* polys, int count, Vec3& next,
                               NavPathMemo* memo) const {
  if (!query_ || count <= 0) return false;
  // Detour lays the corners out in order and stops when its buffer is full, so a short buffer
  // gives the start of the whole list.
  constexpr int kLook = 2;
  float pts[kLook * 3];
  int n = 0;
  if (!StraightPathPoints(&from.x, &to.x, polys, count, pts, nullptr, kLook, n, memo) || n <= 0) return false;
  int kept = 0;
  KeepDistinctCorners(pts, n, [&](const Vec3& p) {
    if (++kept == 2) next = p;
    return kept < 2;
  });
  // False, with `next` untouched, when the path is a single point or its first two points nearly
  // coincide.
  return kept >= 2;
}

// Gives the first and last corner without walking the funnel. Longer corridors are refused because
// StraightPath might cut their list before the end, and the two would then disagree.
bool NavMesh::StraightPathEnds(const Vec3& from, const Vec3& to, const std::uint32_t* polys, int count, Vec3& start,
                               Vec3& end, NavPathMemo* memo) const {
  // The funnel adds at most one corner per polygon after the first, besides the two ends.
  if (!query_ || count <= 0 || count + 1 > kMaxCorners) return false;
  if (!memo)
    return dtStatusSucceed(query_->closestPointOnPolyBoundary(polys[0], &from.x, &start.x)) &&
           dtStatusSucceed(query_->closestPointOnPolyBoundary(polys[count - 1], &to.x, &end.x));
  Refresh(*memo);
  return Clamped(memo->start, polys[0], &from.x, &start.x) && Clamped(memo->end, polys[count - 1], &to.x, &end.x);
}

// `corners` is emptied even on failure, so an old path is not taken for the new one.
bool NavMesh::StraightPath(const Vec3& from, const Vec3& to, const std::uint32_t* polys, int count,
                           std::vector<Vec3>& corners, NavPathMemo* memo) const {
  corners.clear();
  if (!query_ || count <= 0) return false;
  float pts[kMaxCorners * 3];
  int n = 0;
  if (!StraightPathPoints(&from.x, &to.x, polys, count, pts, nullptr, kMaxCorners, n, memo) || n <= 0) return false;
  KeepDistinctCorners(pts, n, [&](const Vec3& p) {
    corners.push_back(p);
    return true;
  });
  return true;
}

NavPathStatus NavMesh::CalculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const {
  corners.clear();
  dtPolyRef startRef = 0, endRef = 0;
  Vec3 start, end;
  // The start has to be close to the mesh, while the target may lie anywhere and is moved to the
  // mesh.
  if (!FindNearest(from, PlacementExtents(settings_.agentRadius, settings_.agentHeight), &startRef, &start))
    return NavPathStatus::Invalid;
  if (!FindNearestAnywhere(to, &endRef, &end)) return NavPathStatus::Invalid;
  // Moved sideways by more than 0.05, or too far up or down, the target was not really on the
  // mesh. Agent height 2, climb 0.4 and cell height 0.05 allow max(1, 0.45) = 1 of height.
  bool partial = glm::distance(Vec2(end.x, end.z), Vec2(to.x, to.z)) > 0.05f ||
                 std::fabs(end.y - to.y) > std::max(settings_.agentHeight * 0.5f, settings_.maxClimb + settings_.cellHeight);
  dtPolyRef polys[kMaxPathPolys];
  int n = 0;
  dtStatus st = query_->findPath(startRef, endRef, &start.x, &end.x, filter_.get(), polys, &n, kMaxPathPolys);
  if (dtStatusFailed(st) || n <= 0) return NavPathStatus::Invalid;
  // The search ended short of the goal. The end moves onto the last polygon reached, so the string
  // is not pulled towards a point outside the corridor.
  if (polys[n - 1] != endRef) {
    partial = true;
    float closest[3];
    if (dtStatusSucceed(query_->closestPointOnPoly(polys[n - 1], &end.x, closest, nullptr)))
      end = Vec3(closest[0], closest[1], closest[2]);
  }
  if (!StraightPath(start, end, polys, n, corners)) return NavPathStatus::Invalid;
  return partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

// True means blocked. A start off the mesh or a failed query counts as blocked too, with `hit` at
// the start, so callers do not take it for a clear line.
bool NavMesh::Raycast(const Vec3& from, const Vec3& to, Vec3* hit) const {
  dtPolyRef startRef = 0;
  Vec3 start;
  if (!Finite(to) || !FindNearest(from, PlacementExtents(settings_.agentRadius, settings_.agentHeight), &startRef, &start)) {
    if (hit) *hit = from;
    return true;
  }
  float t = 0, normal[3];
  dtPolyRef path[kMaxPathPolys];
  int n = 0;
  Vec3 end(to.x, start.y, to.z);
  if (dtStatusFailed(query_->raycast(startRef, &start.x, &end.x, filter_.get(), &t, normal, path, &n, kMaxPathPolys))) {
    if (hit) *hit = start;
    return true;
  }
  // Detour returns a t far above 1 when the ray reaches its end. Otherwise t is the fraction
  // covered: 0.3 on a ray of 10 stops at 3.
  bool blocked = t <= 1.0f;
  Vec3 p = blocked ? start + (end - start) * t : end;
  if (n > 0) {
    // The ray runs flat at the start's height, so the hit takes its height from the last polygon
    // crossed, or keeps the ray's when that lookup fails.
    float h = p.y;
    if (dtStatusSucceed(query_->getPolyHeight(path[n - 1], &p.x, &h))) p.y = h;
  }
  if (hit) *hit = p;
  return blocked;
}

// Checks the filter as well, so a polygon in a closed area is not passable although it exists.
// References from before a tile was rebuilt fail too.
bool NavMesh::IsPassable(std::uint32_t ref) const {
  return query_ && ref && query_->isValidPolyRef(ref, filter_.get());
}

const NavTriangulation& NavMesh::Triangulation() const {
  if (triangulationVersion_ == version_) return triangulation_;
  triangulation_ = {};
  // Set before the mesh is checked, so an empty answer is kept as well. The returned reference is
  // refilled by the first call after a change.
  triangulationVersion_ = version_;
  if (!navMesh_) return triangulation_;
  struct Key {
    std::int64_t x, y, z;
    bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return static_cast<std::size_t>(k.x * 73856093 ^ k.y * 19349663 ^ k.z * 83492791);
    }
  };
  std::unordered_map<Key, int, KeyHash> index;
  auto vertexIndex = [&](const float* v) {
    // Rounded to thousandths so that corners shared between polygons and tiles become one vertex:
    // 0.9996 and 1.0004 both give 1000. The first position seen is kept, and height is in the key,
    // so stacked floors stay apart.
    Key k{std::llround(v[0] * 1000.0), std::llround(v[1] * 1000.0), std::llround(v[2] * 1000.0)};
    auto [it, added] = index.try_emplace(k, static_cast<int>(triangulation_.vertices.size()));
    if (added) triangulation_.vertices.push_back(Vec3(v[0], v[1], v[2]));
    return it->second;
  };
  const dtNavMesh* nm = navMesh_;
  for (int i = 0; i < nm->getMaxTiles(); ++i) {
    const dtMeshTile* tile = nm->getTile(i);
    if (!tile || !tile->header) continue;
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& poly = tile->polys[p];
      if (poly.getType() != DT_POLYTYPE_GROUND) continue;
      if (!(poly.flags & kWalk) || (poly.flags & kClosed)) continue;
      const dtPolyDetail& pd = tile->detailMeshes[p];
      for (int j = 0; j < pd.triCount; ++j) {
        const unsigned char* t = &tile->detailTris[(pd.triBase + static_cast<unsigned>(j)) * 4];
        for (int k = 0; k < 3; ++k) {
          // Numbers below vertCount name the polygon's own vertices, higher ones the extra detail
          // vertices: with 5 vertices, 6 is detail vertex 1 after vertBase.
          const float* v = t[k] < poly.vertCount ? &tile->verts[poly.verts[t[k]] * 3]
                                                 : &tile->detailVerts[(pd.vertBase + t[k] - poly.vertCount) * 3];
          triangulation_.indices.push_back(vertexIndex(v));
        }
      }
    }
  }
  return triangulation_;
}

}  // namespace engine
