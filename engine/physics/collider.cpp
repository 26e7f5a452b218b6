#include "engine/physics/collider.hpp"

#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

Body* Collider::attachedBody() const { return gameObject() ? gameObject()->GetComponentInParent<Body>() : nullptr; }

JP_REGISTER_COMPONENT(BoxCollider);
JP_REGISTER_COMPONENT(SphereCollider);
JP_REGISTER_COMPONENT(CapsuleCollider);
JP_REGISTER_COMPONENT(Body);

}  // namespace engine
