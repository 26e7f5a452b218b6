#include "game/economy/pad_fill_ring.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/app/shown.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/scene.hpp"

namespace park {

JP_REGISTER_COMPONENT(PadFillRing);

namespace {
// Enough for a smooth ring; content asking for more gets this many.
constexpr int kMaxSegments = 96;
}  // namespace

void PadFillRing::Describe(engine::Fields& f) {
  f("segments", segments);
  f("radius", radius);
  f("width", width);
  f("height", height);
  f("color", color);
  f("trackColor", trackColor);
}

void PadFillRing::Build() {
  engine::Scene* s = scene();
  if (!s) return;
  const int n = std::clamp(segments, 1, kMaxSegments);
  litMaterial_ = std::make_shared<engine::Material>();
  litMaterial_->color = color;
  trackMaterial_ = std::make_shared<engine::Material>();
  trackMaterial_->color = trackColor;
  const float step = 2.0f * 3.14159265f / static_cast<float>(n);
  // A segment a little shorter than its share of the circle leaves a thin gap between pieces.
  const float length = 2.0f * radius * std::tan(step * 0.5f) * 0.86f;
  for (int i = 0; i < n; ++i) {
    // Clockwise seen from above, starting at the front edge (toward -z, where the camera is).
    const float a = -step * (static_cast<float>(i) + 0.5f);
    engine::SceneObject* part = s->CreateObject("FillRing" + std::to_string(i), transform());
    part->transform().SetLocalPosition(engine::Vec3(std::sin(a) * radius, height, -std::cos(a) * radius));
    part->transform().SetLocalEulerAngles(engine::Vec3(0, -a / engine::kDeg2Rad, 0));
    part->transform().SetLocalScale(engine::Vec3(length, 0.02f, width));
    auto* r = part->AddComponent<engine::MeshRenderer>();
    r->mesh = engine::PrimitiveMesh::Box;
    r->SetSharedMaterial(trackMaterial_);
    parts_.push_back(part);
  }
}

void PadFillRing::SetFill(float share) {
  share = std::isfinite(share) ? std::clamp(share, 0.0f, 1.0f) : 0.0f;
  const int n = std::clamp(segments, 1, kMaxSegments);
  const int lit = static_cast<int>(std::floor(share * static_cast<float>(n) + 1e-4f));
  if (lit == lit_ && (lit == 0 || !parts_.empty())) return;
  if (!engine::FramesShown()) return;
  if (lit > 0 && parts_.empty()) Build();
  // An empty ring is not shown: a pad nobody pays into stays as it is.
  for (std::size_t i = 0; i < parts_.size(); ++i)
    if (engine::SceneObject* p = parts_[i].Get()) {
      p->SetActive(lit > 0);
      if (auto* r = p->GetComponent<engine::MeshRenderer>()) r->SetSharedMaterial(static_cast<int>(i) < lit ? litMaterial_ : trackMaterial_);
    }
  lit_ = lit;
}

}  // namespace park
