#pragma once
#include "engine/render/camera.hpp"
#include "engine/scene/component.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

enum class CanvasRenderMode { ScreenSpace = 0, WorldSpace = 1 };
enum class CanvasScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, FitScreen = 2 };

// The root of a UI tree. A screen canvas covers the screen: it scales from a reference
// resolution (blending between matching the width and the height) and places its object so
// that its world space is screen pixels. A world canvas stands in the scene where its object is;
// its size is its RectLayout's size and `worldScale` world units make one canvas unit.
// Canvases draw and take touches by `sortingOrder` (higher on top; screen canvases above world
// ones), then by hierarchy order inside (later children on top).
// FitScreen keeps the whole reference resolution on screen whatever the window's shape (the
// smaller of the width and height ratios), but never drops below `minScale` screen pixels per
// unit at the default pixel density (scaled by the screen's dpi), so text stays readable on
// small windows; what no longer fits then is for the popups to handle (FitInParent).
class Canvas : public Component {
  JP_COMPONENT(Canvas)
 public:
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpace;
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0;  // 0 matches the width, 1 the height
  float scaleFactor = 1;         // for ConstantPixelSize
  float minScale = 0.3f;         // for FitScreen, at the default dpi
  float worldScale = 0.01f;      // world canvases: set as the object's scale when it wakes; 0 keeps it
  int sortingOrder = 0;
  Ref<Camera> worldCamera;       // world canvases: the camera that sees it (the main one when unset)

  void Describe(Fields& f) override;

  bool IsRoot() const;
  Canvas* rootCanvas();
  // Screen pixels per canvas unit (screen canvases); the canvas's size in canvas units.
  float ScaleFactor() const;
  Vec2 CanvasSize() const;
  // The camera that turns screen points into this canvas's plane (world canvases).
  Camera* EventCamera() const;

  // Places a root screen canvas over the screen and lays out its tree.
  void UpdateLayout();

  void OnWake() override;
  void OnEnabled() override;
  void OnDisabled() override;
  // Laid out for the picture and the pointer; frames nobody sees and nobody touches skip it.
  void OnLateFrame() override;

 private:
  // Every rect under the canvas asks for the scale: kept while its inputs stay the same.
  struct ScaleKey {
    int w = -1, h = -1;
    Vec2 reference{0, 0};
    float match = 0;
    float dpi = 0;
    CanvasScaleMode mode = CanvasScaleMode::ScaleWithScreenSize;
    float minScale = 0;
    friend bool operator==(const ScaleKey&, const ScaleKey&) = default;
  };
  mutable ScaleKey scaleKey_;
  mutable float scale_ = 1;
  UiLayoutCache layoutCache_;
};

}  // namespace engine
