#pragma once
#include <vector>

#include "client/gl.hpp"

namespace client {

// Unit-sized primitive meshes centred on the origin: box 1×1×1, cylinder and capsule of
// diameter 1 and height 2 (as colliders of the same name), sphere of diameter 1, plane 10×10
// facing up, quad 1×1 facing +Z.
void BuildBox(std::vector<Vertex>& v, std::vector<unsigned>& i);
void BuildCylinder(std::vector<Vertex>& v, std::vector<unsigned>& i, int segments = 24);
void BuildSphere(std::vector<Vertex>& v, std::vector<unsigned>& i, int rings = 12, int segments = 24);
void BuildCapsule(std::vector<Vertex>& v, std::vector<unsigned>& i, int rings = 8, int segments = 20);
void BuildPlane(std::vector<Vertex>& v, std::vector<unsigned>& i);
void BuildQuad(std::vector<Vertex>& v, std::vector<unsigned>& i);

}  // namespace client
