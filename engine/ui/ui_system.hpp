#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/rect.hpp"
#include "engine/scene/component.hpp"

namespace engine {

class Scene;
class SceneObject;
class Input;
class Canvas;
class Graphic;
class RectLayout;
class ContentSizeFitter;
class LayoutGroup;

// One rectangle of a laid-out tree, in pre-order: parents before children.
struct UiLayoutNode {
  RectLayout* rect = nullptr;
  ContentSizeFitter* fitter = nullptr;
  LayoutGroup* group = nullptr;
  int parent = -1;  // the node of the parent object's rectangle; -1 when that has none
};

// What LayoutTree gathers for one root, kept while the root's TreeVersion() stays the same: a
// canvas is laid out twice a frame and its tree rarely changes.
struct UiLayoutCache {
  std::uint64_t version = 0;
  const SceneObject* root = nullptr;
  std::vector<UiLayoutNode> nodes;
  std::vector<Rect> rects;
};

// One graphic to draw, in order from back to front. `clip` (screen pixels) is set when the
// graphic lies inside a scroll area's viewport.
struct UiDrawItem {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;  // the nearest canvas
  Canvas* rootCanvas = nullptr;
  bool clipped = false;
  Rect clip;
};

// Lays out canvases and routes the pointer to UI. Routing runs right after input is sampled:
// every touch that begins is hit-tested against the interactive UI elements (components that
// say IsInteractiveUi, raycast-target graphics) from the topmost down: screen canvases above
// world ones, higher sorting order first, later in the hierarchy first, and inside the viewport
// of any scroll area around it. The element hit gets OnPointerDown on all its components and
// the touch is claimed by the UI. OnPointerUp and OnPointerClick go to the element that got the
// down: up when the touch ends or is cancelled, click only when it ends over that element (or
// one of its children). Drags go to the DragHandler on the element or its parents.
class UiSystem {
 public:
  void Route(Scene& scene, Input& input);
  // Touches currently pressing a UI element.
  std::size_t PressCount() const { return presses_.size(); }
  // Pixels a finger must travel before a scroll area around the pressed element takes over.
  static float DragThreshold();

  // The topmost interactive element under a screen point, or null. Several tests in a row may
  // lay out once first and pass `layOut` false.
  static SceneObject* HitTest(Scene& scene, const Vec2& screen, bool layOut = true);
  // Root canvases from back to front.
  static std::vector<Canvas*> RootCanvases(Scene& scene);
  // The screen rectangles (pixels) of the panels that screen canvases lay over the world: each
  // active child of a root screen canvas that shows a graphic of its own and covers less than
  // `maxShare` of the screen (full-screen backdrops of popups are not panels). Uses the last
  // layout.
  static std::vector<Rect> PanelRects(Scene& scene, float maxShare = 0.4f);
  // Every graphic to draw, from back to front (laid out first).
  static std::vector<UiDrawItem> DrawList(Scene& scene);
  // Lays out every root canvas (the client calls it before drawing; routing does too).
  static void UpdateLayout(Scene& scene);
  // Fitters and groups bottom-up (again when that changed sizes, at most twice, so widths a
  // parent group sets reach wrapping children), then every rect's Transform top-down.
  static void LayoutTree(SceneObject& root);
  static void LayoutTree(SceneObject& root, UiLayoutCache& cache);

 private:
  struct Press {
    int fingerId = 0;
    Ref<SceneObject> target;
    Ref<Component> handler;
    bool handlerOnTarget = false;
    bool dragging = false;
    bool released = false;  // the target already had its pointer-up (a drag took over)
    Vec2 pressPosition{0, 0};
    Vec2 lastPosition{0, 0};
  };
  std::vector<Press> presses_;
};

}  // namespace engine
