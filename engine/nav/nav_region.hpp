#pragma once
#include <string>

#include "engine/scene/component.hpp"

namespace engine {

class NavWorld;

// A named box of the walkable floor that can be closed and reopened while the game runs: while
// closed no path goes through it. Boxes sharing a name open and close together. The box is
// baked into the mesh when the scene loads; `open` is its state.
class NavRegion : public Component {
  JP_COMPONENT(NavRegion)
 public:
  std::string regionName;  // empty: the object's name
  Vec3 center{0, 0, 0};
  Vec3 size{1, 1, 1};
  bool open = true;

  const std::string& Name() const;
  void SetOpen(bool value);
  void Open() { SetOpen(true); }
  void Close() { SetOpen(false); }

  void Describe(Fields& f) override {
    f("regionName", regionName);
    f("center", center);
    f("size", size);
    f("open", open);
    f.Action("Open", &NavRegion::Open);
    f.Action("Close", &NavRegion::Close);
  }
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class NavWorld;
  NavWorld* world_ = nullptr;  // set while enabled; the world outlives every scene component
};

}  // namespace engine
