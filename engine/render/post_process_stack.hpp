#pragma once
#include <memory>

#include "engine/render/post_process_profile.hpp"
#include "engine/scene/component.hpp"

namespace engine {

// Sits on the camera's object: the profile the client's post-processing pass draws with.
// Code may swap in another profile (a working copy) at any time.
class PostProcessStack : public Component {
  JP_COMPONENT(PostProcessStack)
 public:
  std::shared_ptr<PostProcessProfile> profile;
  void Describe(Fields& f) override { f("profile", profile); }
};

}  // namespace engine
