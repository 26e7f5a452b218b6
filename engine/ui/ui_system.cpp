#include "engine/ui/ui_system.hpp"

#include <algorithm>
#include <functional>

#include "engine/app/app.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/screen.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/drag_handler.hpp"
#include "engine/scene/enabled_list.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/ui/rect_layout.hpp"
#include "engine/ui/scroll_area.hpp"

namespace engine {

namespace {

struct Candidate {
  SceneObject* object;
  RectLayout* rect;
  const Canvas* root;
  std::vector<RectLayout*> clips;
};

bool IsInteractive(const SceneObject& o) {
  for (auto& c : o.components())
    if (c->IsAlive() && c->isActiveAndEnabled() && c->IsInteractiveUi()) return true;
  return false;
}

std::vector<RectLayout*> Viewports(Scene& scene) {
  std::vector<RectLayout*> out;
  for (ScrollArea* s : EnabledList<ScrollArea>::InScene(scene))
    if (RectLayout* v = s->ViewportRect()) out.push_back(v);
  return out;
}

bool IsViewport(const std::vector<RectLayout*>& viewports, const RectLayout* r) {
  return r && std::find(viewports.begin(), viewports.end(), r) != viewports.end();
}

// Pre-order walk of a canvas tree (draw order), carrying the clipping viewports above each node.
void Walk(SceneObject& o, const std::vector<RectLayout*>& viewports, std::vector<RectLayout*>& clips,
          const std::function<void(SceneObject&, const std::vector<RectLayout*>&)>& visit) {
  if (!o.IsAlive() || !o.activeInHierarchy()) return;
  RectLayout* r = o.GetComponent<RectLayout>();
  bool pushed = IsViewport(viewports, r);
  if (pushed) clips.push_back(r);
  visit(o, clips);
  for (Transform* c : o.transform().children()) Walk(*c->sceneObject(), viewports, clips, visit);
  if (pushed) clips.pop_back();
}

// Topmost first.
std::vector<Candidate> CollectCandidates(Scene& scene) {
  std::vector<Candidate> out;
  auto viewports = Viewports(scene);
  auto canvases = UiSystem::RootCanvases(scene);
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    std::vector<Candidate> inCanvas;
    std::vector<RectLayout*> clips;
    Walk(*(*it)->sceneObject(), viewports, clips, [&](SceneObject& o, const std::vector<RectLayout*>& cl) {
      if (!IsInteractive(o)) return;
      if (RectLayout* r = o.GetComponent<RectLayout>()) inCanvas.push_back({&o, r, *it, cl});
    });
    out.insert(out.end(), inCanvas.rbegin(), inCanvas.rend());
  }
  return out;
}

SceneObject* TopHit(const std::vector<Candidate>& candidates, const Vec2& p) {
  for (const Candidate& c : candidates) {
    if (!c.object->IsAlive() || !c.object->activeInHierarchy() || !c.rect->IsAlive() || !IsInteractive(*c.object))
      continue;
    if (!c.rect->ContainsScreenPoint(p, c.root)) continue;
    bool inside = std::all_of(c.clips.begin(), c.clips.end(),
                              [&](RectLayout* clip) { return !clip->IsAlive() || clip->ContainsScreenPoint(p, c.root); });
    if (inside) return c.object;
  }
  return nullptr;
}

// Callbacks may destroy or deactivate things: walk a snapshot and skip what died.
void Deliver(SceneObject* target, const std::function<void(Component&)>& fn) {
  if (!target || !target->IsAlive()) return;
  std::vector<Ref<Component>> comps;
  for (auto& c : target->components()) comps.emplace_back(c.get());
  for (auto& r : comps)
    if (Component* c = r.Get(); c && c->isActiveAndEnabled()) fn(*c);
}

DragHandler* AsHandler(const Ref<Component>& r) {
  Component* c = r.Get();
  return c && c->isActiveAndEnabled() ? dynamic_cast<DragHandler*>(c) : nullptr;
}

Component* FindHandler(SceneObject* from, bool& onTarget) {
  for (Transform* t = &from->transform(); t; t = t->parent()) {
    for (auto& c : t->sceneObject()->components())
      if (c->IsAlive() && c->isActiveAndEnabled() && dynamic_cast<DragHandler*>(c.get())) {
        onTarget = t->sceneObject() == from;
        return c.get();
      }
  }
  return nullptr;
}

bool IsSelfOrChild(SceneObject* o, SceneObject* ancestor) {
  for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
    if (t->sceneObject() == ancestor) return true;
  return false;
}

// Pre-order: parents before children.
void CollectLayout(SceneObject& o, int parent, std::vector<UiLayoutNode>& out) {
  if (!o.IsAlive() || !o.activeInHierarchy()) return;
  int self = -1;
  if (RectLayout* r = o.GetComponent<RectLayout>()) {
    const RectLayout::Siblings& s = r->LayoutSiblings();
    self = static_cast<int>(out.size());
    out.push_back({r, s.fitter.Get(), s.group.Get(), parent});
  }
  for (Transform* c : o.transform().children()) CollectLayout(*c->sceneObject(), self, out);
}

}  // namespace

float UiSystem::DragThreshold() { return std::max(1.0f, 10.0f * Screen::dpi() / Screen::kDefaultDpi); }

std::vector<Rect> UiSystem::PanelRects(Scene& scene, float maxShare) {
  std::vector<Rect> out;
  const float screenArea = static_cast<float>(Screen::width()) * static_cast<float>(Screen::height());
  for (Canvas* c : RootCanvases(scene)) {
    if (c->renderMode != CanvasRenderMode::ScreenSpace) continue;
    Transform* root = c->transform();
    for (Transform* t : root->children()) {
      SceneObject* child = t ? t->sceneObject() : nullptr;
      if (!child || !child->activeInHierarchy()) continue;
      const Graphic* g = child->GetComponent<Graphic>();
      const RectLayout* r = child->GetComponent<RectLayout>();
      if (!g || !g->isActiveAndEnabled() || !r || g->color.a <= 0.05f) continue;
      const Rect px = r->ScreenRect();
      if (px.width <= 0 || px.height <= 0 || px.width * px.height > maxShare * screenArea) continue;
      out.push_back(px);
    }
  }
  return out;
}

std::vector<Canvas*> UiSystem::RootCanvases(Scene& scene) {
  std::vector<Canvas*> out;
  for (Canvas* c : EnabledList<Canvas>::InScene(scene))
    if (c->IsRoot()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    bool sa = a->renderMode == CanvasRenderMode::ScreenSpace, sb = b->renderMode == CanvasRenderMode::ScreenSpace;
    if (sa != sb) return !sa;  // world canvases behind screen ones
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->SceneOrder() < b->SceneOrder();
  });
  return out;
}

void UiSystem::LayoutTree(SceneObject& root) {
  UiLayoutCache once;
  LayoutTree(root, once);
}

void UiSystem::LayoutTree(SceneObject& root, UiLayoutCache& cache) {
  if (cache.version != root.TreeVersion() || cache.root != &root) {
    cache.nodes.clear();
    CollectLayout(root, -1, cache.nodes);
    cache.version = root.TreeVersion();
    cache.root = &root;
  }
  const std::vector<UiLayoutNode>& nodes = cache.nodes;
  bool any = std::any_of(nodes.begin(), nodes.end(), [](const UiLayoutNode& n) { return n.fitter || n.group; });
  // A second pass only when the first one changed a size (widths a parent group set reach
  // children that wrap); in a settled layout the first pass changes nothing.
  std::vector<Vec4> before;
  for (int pass = 0; any && pass < 2; ++pass) {
    before.clear();
    for (const UiLayoutNode& n : nodes) before.push_back(Vec4(n.rect->sizeDelta, n.rect->anchorMax - n.rect->anchorMin));
    // Reversed pre-order reaches every node after all of its children.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
      if (it->fitter && it->fitter->enabled()) it->fitter->Fit();
      if (it->group && it->group->enabled()) it->group->Arrange();
    }
    bool changed = false;
    for (std::size_t i = 0; i < nodes.size() && !changed; ++i)
      changed = before[i] != Vec4(nodes[i].rect->sizeDelta, nodes[i].rect->anchorMax - nodes[i].rect->anchorMin);
    if (!changed) break;
  }
  // Top-down, each rectangle from its parent's, worked out once: placing a rectangle changes no
  // rectangle's size, only where its object stands.
  std::vector<Rect>& rects = cache.rects;
  rects.resize(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const UiLayoutNode& n = nodes[i];
    if (i == 0 || n.parent >= 0) {
      const Rect parent = n.parent >= 0 ? rects[static_cast<std::size_t>(n.parent)] : n.rect->parentRect();
      rects[i] = n.rect->RectWithin(parent);
      if (n.parent >= 0) n.rect->ApplyWithin(parent);
      else n.rect->Apply();  // the root's parent lies outside the tree
    } else {
      rects[i] = n.rect->rect();  // under an object without a rectangle: it stays where it is
    }
  }
}

void UiSystem::UpdateLayout(Scene& scene) {
  for (Canvas* c : RootCanvases(scene)) c->UpdateLayout();
}

SceneObject* UiSystem::HitTest(Scene& scene, const Vec2& screen, bool layOut) {
  if (layOut) UpdateLayout(scene);
  return TopHit(CollectCandidates(scene), screen);
}

std::vector<UiDrawItem> UiSystem::DrawList(Scene& scene) {
  UpdateLayout(scene);
  std::vector<UiDrawItem> out;
  auto viewports = Viewports(scene);
  for (Canvas* root : RootCanvases(scene)) {
    std::vector<RectLayout*> clips;
    Walk(*root->sceneObject(), viewports, clips, [&](SceneObject& o, const std::vector<RectLayout*>& cl) {
      for (Graphic* g : o.GetComponents<Graphic>()) {
        if (!g->isActiveAndEnabled()) continue;
        UiDrawItem item;
        item.graphic = g;
        item.canvas = o.GetComponentInParent<Canvas>();
        item.rootCanvas = root;
        for (RectLayout* clip : cl) {
          Rect r = clip->ScreenRect();
          item.clip = item.clipped ? item.clip.Intersection(r) : r;
          item.clipped = true;
        }
        out.push_back(item);
      }
    });
  }
  return out;
}

void UiSystem::Route(Scene& scene, Input& input) {
  // Hit tests need the interactive elements as they stand now, before any callback below runs;
  // a frame without a touch that begins or ends and without a pointer over the screen needs
  // none, and collecting them walks every canvas.
  const bool wheel = input.ScrollDelta() != Vec2(0) && input.HasPointerPosition();
  const bool look = (input.PointerHeld() || input.PointerReleased() || input.HoveredThisFrame() || wheel) && !input.PointerIsSynthetic();
  bool hitTests = look;
  for (const Touch& t : input.touches())
    hitTests = hitTests || (t.phase == TouchPhase::Began && !t.synthetic) || t.phase == TouchPhase::Ended;
  // Laid out for the picture and the pointer only: a frame nobody sees with nothing to hit needs
  // no layout.
  if (App::Drawing() || hitTests || !input.touches().empty()) UpdateLayout(scene);
  const std::vector<Candidate> candidates = hitTests ? CollectCandidates(scene) : std::vector<Candidate>();
  const float threshold = DragThreshold();

  // The wheel scrolls the innermost scroll area under the pointer.
  if (wheel && !candidates.empty()) {
    SceneObject* over = TopHit(candidates, input.pointerPosition());
    for (int depth = 0; over && depth < 64; ++depth) {
      if (ScrollArea* area = over->GetComponent<ScrollArea>(); area && area->isActiveAndEnabled()) {
        area->Scroll(input.ScrollDelta());
        break;
      }
      Transform* up = over->transform().parent();
      over = up ? up->sceneObject() : nullptr;
    }
  }

  // A press whose finger is gone (the source was replaced) ends without a click.
  std::erase_if(presses_, [&](Press& p) {
    for (const Touch& t : input.touches())
      if (t.fingerId == p.fingerId) return false;
    if (DragHandler* h = p.dragging ? AsHandler(p.handler) : nullptr) h->OnEndDrag({p.lastPosition, p.pressPosition, {}, p.fingerId});
    if (!p.released) Deliver(p.target.Get(), [&](Component& c) { c.OnPointerUp({p.lastPosition, p.fingerId}); });
    return true;
  });

  for (std::size_t i = 0; i < input.touches().size(); ++i) {
    const Touch t = input.touches()[i];
    PointerEvent pe{t.position, t.fingerId};
    auto found = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.fingerId == t.fingerId; });

    if (t.phase == TouchPhase::Began) {
      if (found != presses_.end()) presses_.erase(found);  // a stale press of a reused finger id
      SceneObject* hit = t.synthetic ? nullptr : TopHit(candidates, t.position);
      if (!hit) continue;
      input.ClaimTouch(t.fingerId);
      Press p;
      p.fingerId = t.fingerId;
      p.target = Ref<SceneObject>(hit);
      p.pressPosition = p.lastPosition = t.position;
      if (Component* h = FindHandler(hit, p.handlerOnTarget)) p.handler = Ref<Component>(h);
      presses_.push_back(p);
      Deliver(hit, [&](Component& c) { c.OnPointerDown(pe); });
      // A handler on the pressed element follows the finger at once (unless the down removed it).
      Press& added = presses_.back();
      if (added.handlerOnTarget)
        if (DragHandler* h = AsHandler(added.handler)) {
          added.dragging = true;
          h->OnBeginDrag({t.position, t.position, {}, t.fingerId});
        }
      continue;
    }
    if (found == presses_.end()) continue;
    Press& p = *found;

    if (!p.dragging && !p.handlerOnTarget && p.handler && glm::length(t.position - p.pressPosition) > threshold) {
      // A scroll area around the pressed element takes the finger: the element lets go.
      if (AsHandler(p.handler)) {
        p.released = true;
        p.dragging = true;
        Deliver(p.target.Get(), [&](Component& c) { c.OnPointerUp(pe); });
        if (DragHandler* h = AsHandler(p.handler)) h->OnBeginDrag({p.pressPosition, p.pressPosition, {}, t.fingerId});
      }
    }
    if (p.dragging && t.position != p.lastPosition)
      if (DragHandler* h = AsHandler(p.handler)) h->OnDrag({t.position, p.pressPosition, t.position - p.lastPosition, t.fingerId});
    p.lastPosition = t.position;

    if (t.IsEnding()) {
      Press done = p;
      presses_.erase(found);
      if (done.dragging)
        if (DragHandler* h = AsHandler(done.handler)) h->OnEndDrag({t.position, done.pressPosition, {}, t.fingerId});
      if (!done.released) {
        Deliver(done.target.Get(), [&](Component& c) { c.OnPointerUp(pe); });
        if (t.phase == TouchPhase::Ended && done.target) {
          SceneObject* over = TopHit(candidates, t.position);
          if (over && IsSelfOrChild(over, done.target.Get()))
            Deliver(done.target.Get(), [&](Component& c) { c.OnPointerClick(pe); });
        }
      }
    }
  }

  // Only a pointer that is down or moved this frame is looked at: a resting mouse elsewhere
  // has nothing to say, and hit-testing every element each frame is not free.
  input.SetPointerOverUi(look && TopHit(candidates, input.pointerPosition()) != nullptr);
}

}  // namespace engine
