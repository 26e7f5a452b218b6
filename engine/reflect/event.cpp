/*
 * Runs, saves, loads and copies event lists whose wired calls name an action on a scene object.
 * Component actions are found by running Describe with a collector, both when content is loaded
 * and when a call fires. Loading has two stages: the JSON shape is checked at once, while targets
 * are resolved in deferred steps. Invoke runs the wired calls before the run-time listeners.
 */
#include "engine/reflect/event.hpp"

#include "engine/core/log.hpp"
#include "engine/reflect/json.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

void Event::Invoke() const {
  // These calls are walked in place, so an action run here must not change `wired`.
  for (const EventCall& call : wired) {
    SceneObject* target = call.target.Get();
    if (!target) {
      // A target that was never assigned is skipped silently; the warning is for one that was set
      // and has since gone.
      if (call.target.IsAssigned()) Log::Warning("Event: the target of '" + call.action + "' was destroyed; skipped");
      continue;
    }
    InvokeAction(target, call.component, call.action, call.arg.get());
  }
  // A listener may add or remove listeners: walk a copy.
  auto copy = listeners_;
  for (auto& [id, fn] : copy) {
    if (fn) fn();
    else Log::Warning("Event: an empty listener was skipped");
  }
}

int Event::Add(Listener fn) {
  int id = nextId_++;
  listeners_.push_back({id, std::move(fn)});
  return id;
}

void Event::Remove(int id) {
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
    if (it->first == id) {
      listeners_.erase(it);
      return;
    }
}

void Event::RemoveAll() { listeners_.clear(); }

namespace {
// Searches the components in order and stops at the first live match. The action is copied out
// because the collector lasts for one loop pass.
bool FindAction(SceneObject* target, const std::string& component, const std::string& action, Component** outComp,
                ActionInfo* outInfo) {
  for (auto& c : target->components()) {
    if (!c->IsAlive()) continue;
    if (!component.empty() && component != c->TypeName()) continue;
    ActionCollector col;
    c->Describe(col);
    for (auto& a : col.actions)
      if (a.name == action) {
        if (outComp) *outComp = c.get();
        if (outInfo) *outInfo = a;
        return true;
      }
  }
  return false;
}
}  // namespace

bool HasAction(SceneObject* target, const std::string& component, const std::string& action) {
  if (!target) return false;
  // Naming a component turns the built-in off: "SetActive" is then looked up among that
  // component's own actions.
  if (action == "SetActive" && component.empty()) return true;
  return FindAction(target, component, action, nullptr, nullptr);
}

bool InvokeAction(SceneObject* target, const std::string& component, const std::string& action, const Json* arg) {
  if (!target) return false;
  if (action == "SetActive" && component.empty()) {
    // A missing or non-boolean argument activates the object; it takes an explicit false to
    // deactivate it.
    target->SetActive(arg && arg->is_boolean() ? arg->get<bool>() : true);
    return true;
  }
  Component* comp = nullptr;
  ActionInfo info;
  if (!FindAction(target, component, action, &comp, &info)) {
    Log::Warning("Event: '" + target->Path() + "' has no action '" + action + "'");
    return false;
  }
  // HasAction looks for the name alone, so an action declared without a function passes loading
  // and is caught here.
  if (!info.fn) {
    Log::Warning("Event: action '" + action + "' is empty; skipped");
    return false;
  }
  info.fn(comp, arg);
  return true;
}

void FieldTraits<Event>::Save(const Event& v, Json& out, SaveContext& ctx) {
  out = Json::array();
  for (auto& call : v.wired) {
    Json j = Json::object();
    j["target"] = ctx.RefToJson(call.target.Get());
    if (!call.component.empty()) j["component"] = call.component;
    j["action"] = call.action;
    if (call.arg) j["arg"] = *call.arg;
    out.push_back(std::move(j));
  }
}

bool FieldTraits<Event>::Load(Event& v, const Json& in, LoadContext& ctx, std::string& err) {
  if (!in.is_array()) return detail::WrongType(err, "an array of calls", in);
  v.wired.clear();
  // Sized once before the loop because the deferred steps keep pointers to the elements; growing
  // the vector later would leave them dangling.
  v.wired.resize(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    const Json& j = in[i];
    std::string where = "call [" + std::to_string(i) + "]: ";
    if (!j.is_object() || !j.contains("target") || !j.contains("action") || !j["action"].is_string()) {
      err = where + "expected {\"target\", \"action\"[, \"component\", \"arg\"]}";
      return false;
    }
    for (auto& [k, val] : j.items())
      if (k != "target" && k != "action" && k != "component" && k != "arg") {
        err = where + "unknown member \"" + k + "\"";
        return false;
      }
    EventCall& call = v.wired[i];
    call.action = j["action"].get<std::string>();
    if (j.contains("component")) {
      if (!j["component"].is_string()) {
        err = where + "\"component\" must be a type name";
        return false;
      }
      call.component = j["component"].get<std::string>();
    }
    if (j.contains("arg")) {
      // An action takes one constant; a nested value has no meaning here, and copying one
      // nested without limit (a hostile file) would overrun the stack.
      const Json& arg = j["arg"];
      if (arg.is_structured()) {
        err = where + "\"arg\" must be a number, a string or a boolean, got " + arg.type_name();
        return false;
      }
      if (!arg.is_null()) call.arg = std::make_shared<const Json>(arg);
    }
    std::string path, ignored;
    // A "component" inside the target reference is parsed but not used; the call's own "component"
    // narrows the search.
    if (!detail::ParseRefJson(j["target"], path, ignored, err)) {
      err = where + err;
      return false;
    }
    EventCall* slot = &call;
    // The path and message prefix are captured by value because the step runs after this loop pass
    // has ended. The slot is a plain pointer, so the event's storage must stay in place until
    // then.
    ctx.Defer([slot, path, where](LoadContext& c, std::string& e) {
      SceneObject* obj = c.ResolvePath(path, e);
      if (!obj) {
        e = where + e;
        return false;
      }
      if (!HasAction(obj, slot->component, slot->action)) {
        e = where + "'" + obj->Path() + "' has no action '" + slot->action + "'";
        return false;
      }
      slot->target = Ref<SceneObject>(obj);
      return true;
    });
  }
  return true;
}

void FieldTraits<Event>::Copy(Event& d, const Event& s, CopyContext& ctx) {
  d.wired = s.wired;
  for (auto& call : d.wired) {
    // Live targets go through the copy context, which supplies the object the copy should point
    // at. Unset or destroyed targets have nothing to map and keep the copied reference.
    if (SceneObject* t = call.target.Get()) call.target = Ref<SceneObject>(dynamic_cast<SceneObject*>(ctx.Map(t)));
  }
}

}  // namespace engine
