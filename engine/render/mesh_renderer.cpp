/*
 * Hands out a renderer's first material, shared or its own. The renderer's copy sits both in
 * instance_ and in slot 0 of sharedMaterials, and counts as its own only while the two agree.
 */
#include "engine/render/mesh_renderer.hpp"

#include "engine/reflect/registry.hpp"

namespace engine {

JP_REGISTER_COMPONENT(MeshRenderer);

std::shared_ptr<Material> MeshRenderer::sharedMaterial() const {
  return sharedMaterials.empty() ? nullptr : sharedMaterials[0];
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  if (sharedMaterials.empty()) sharedMaterials.push_back(std::move(m));
  else sharedMaterials[0] = std::move(m);
  instance_.reset();
}

std::shared_ptr<Material> MeshRenderer::material() {
  // Writing another material into slot 0 directly ends ownership, so the next call copies afresh.
  if (HasOwnMaterial()) return instance_;
  std::shared_ptr<Material> source = sharedMaterial();
  if (source) {
    instance_ = source->Clone();
    instance_->name = source->name + " (Instance)";
  } else {
    instance_ = std::make_shared<Material>();
  }
  if (sharedMaterials.empty()) sharedMaterials.push_back(instance_);
  else sharedMaterials[0] = instance_;
  return instance_;
}

}  // namespace engine
