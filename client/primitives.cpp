/*
 * Builds simple meshes by appending vertices and triangle indices to the caller's arrays. A
 * builder takes the current vertex count as its base index, so several shapes can follow one
 * another in the same pair of arrays. Round shapes are profiles swept around Y by one shared
 * routine, the box is six calls to a face helper, and the flat shapes write their vertices
 * directly. Triangles wind counter-clockwise as seen from the side their normal points to.
 */
#include "client/primitives.hpp"

#include <cmath>

namespace client {
using engine::Vec2;
using engine::Vec3;

namespace {
constexpr float kPi = 3.14159265358979f;

// The face lies half a unit out along n and spans one unit along u and w. u × w must equal n, or
// the winding turns inside out.
void Face(std::vector<Vertex>& v, std::vector<unsigned>& idx, Vec3 n, Vec3 u, Vec3 w) {
  unsigned base = static_cast<unsigned>(v.size());
  Vec3 c = n * 0.5f;
  v.push_back({c - u * 0.5f - w * 0.5f, n, {0, 0}});
  v.push_back({c + u * 0.5f - w * 0.5f, n, {1, 0}});
  v.push_back({c + u * 0.5f + w * 0.5f, n, {1, 1}});
  v.push_back({c - u * 0.5f + w * 0.5f, n, {0, 1}});
  idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A lathe around Y from a profile of (radius, y, normal radial, normal y) points.
void Lathe(std::vector<Vertex>& v, std::vector<unsigned>& idx, const std::vector<engine::Vec4>& profile, int segments) {
  unsigned base = static_cast<unsigned>(v.size());
  int rows = static_cast<int>(profile.size());
  for (int r = 0; r < rows; ++r) {
    // One column more than there are segments: the last repeats the first position with u = 1
    // instead of 0, so the texture does not run backwards across the seam.
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      float ca = std::cos(a), sa = std::sin(a);
      const auto& p = profile[static_cast<std::size_t>(r)];
      // The tiny upward nudge keeps a zero profile normal from becoming NaN. The v coordinate
      // divides by rows - 1, so a profile needs at least two points.
      v.push_back({Vec3(p.x * ca, p.y, p.x * sa), glm::normalize(Vec3(p.z * ca, p.w, p.z * sa) + Vec3(0, 1e-6f, 0)),
                   Vec2(static_cast<float>(s) / static_cast<float>(segments), static_cast<float>(r) / static_cast<float>(rows - 1))});
    }
  }
  for (int r = 0; r + 1 < rows; ++r)
    for (int s = 0; s < segments; ++s) {
      // With 24 segments a row holds 25 vertices, so b is the vertex 25 further on, straight after
      // a in the profile.
      unsigned a = base + static_cast<unsigned>(r * (segments + 1) + s);
      unsigned b = a + static_cast<unsigned>(segments + 1);
      idx.insert(idx.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
}
}  // namespace

void BuildBox(std::vector<Vertex>& v, std::vector<unsigned>& i) {
  Face(v, i, {0, 0, 1}, {1, 0, 0}, {0, 1, 0});
  Face(v, i, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0});
  Face(v, i, {1, 0, 0}, {0, 0, -1}, {0, 1, 0});
  Face(v, i, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0});
  Face(v, i, {0, 1, 0}, {1, 0, 0}, {0, 0, -1});
  Face(v, i, {0, -1, 0}, {1, 0, 0}, {0, 0, 1});
}

void BuildCylinder(std::vector<Vertex>& v, std::vector<unsigned>& i, int segments) {
  Lathe(v, i, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, segments);
  // Caps run from the rim inwards on top and outwards below, so both face away from the body.
  Lathe(v, i, {{0.5f, 1, 0, 1}, {0, 1, 0, 1}}, segments);
  Lathe(v, i, {{0, -1, 0, -1}, {0.5f, -1, 0, -1}}, segments);
}

void BuildSphere(std::vector<Vertex>& v, std::vector<unsigned>& i, int rings, int segments) {
  std::vector<engine::Vec4> profile;
  for (int r = 0; r <= rings; ++r) {
    float t = kPi * static_cast<float>(r) / static_cast<float>(rings);
    // The unit circle point serves as the normal and, halved, as the position. It starts at the
    // bottom pole because Lathe faces outwards only for profiles that run upwards.
    float y = -std::cos(t), rad = std::sin(t);
    profile.push_back({rad * 0.5f, y * 0.5f, rad, y});
  }
  Lathe(v, i, profile, segments);
}

void BuildCapsule(std::vector<Vertex>& v, std::vector<unsigned>& i, int rings, int segments) {
  std::vector<engine::Vec4> profile;
  for (int r = 0; r <= rings; ++r) {
    float t = 0.5f * kPi * static_cast<float>(r) / static_cast<float>(rings);
    profile.push_back({std::sin(t) * 0.5f, -0.5f - std::cos(t) * 0.5f, std::sin(t), -std::cos(t)});
  }
  // The lower half ended at radius 0.5, y = -0.5 and this one starts at radius 0.5, y = 0.5, so
  // the strip Lathe puts between those two rows is the straight wall.
  for (int r = 0; r <= rings; ++r) {
    float t = 0.5f * kPi * static_cast<float>(r) / static_cast<float>(rings);
    profile.push_back({std::cos(t) * 0.5f, 0.5f + std::sin(t) * 0.5f, std::cos(t), std::sin(t)});
  }
  Lathe(v, i, profile, segments);
}

void BuildPlane(std::vector<Vertex>& v, std::vector<unsigned>& i) {
  // A grid rather than two triangles: lighting and fog are worked out at the corners, and a
  // wide floor needs corners across it for them to follow the view.
  constexpr int kCells = 10;
  unsigned b = static_cast<unsigned>(v.size());
  Vec3 n(0, 1, 0);
  for (int z = 0; z <= kCells; ++z)
    for (int x = 0; x <= kCells; ++x) {
      float u = static_cast<float>(x) / kCells, w = static_cast<float>(z) / kCells;
      v.push_back({{u * 10 - 5, 0, w * 10 - 5}, n, {u, w}});
    }
  for (int z = 0; z < kCells; ++z)
    for (int x = 0; x < kCells; ++x) {
      unsigned a = b + static_cast<unsigned>(z * (kCells + 1) + x), c = a + kCells + 1;
      i.insert(i.end(), {a, c + 1, a + 1, a, c, c + 1});
    }
}

void BuildQuad(std::vector<Vertex>& v, std::vector<unsigned>& i) {
  unsigned b = static_cast<unsigned>(v.size());
  Vec3 n(0, 0, 1);
  v.push_back({{-0.5f, -0.5f, 0}, n, {0, 0}});
  v.push_back({{0.5f, -0.5f, 0}, n, {1, 0}});
  v.push_back({{0.5f, 0.5f, 0}, n, {1, 1}});
  v.push_back({{-0.5f, 0.5f, 0}, n, {0, 1}});
  i.insert(i.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

}  // namespace client
