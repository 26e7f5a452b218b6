#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/fields.hpp"

namespace engine {

// One action wired in content: an action of a component on the target object (or the built-in
// "SetActive"), with an optional constant argument.
struct EventCall {
  Ref<SceneObject> target;
  std::string component;  // optional: the component type that holds the action
  std::string action;
  // Shared by copies of the call, never changed; null when the action takes none.
  std::shared_ptr<const Json> arg;
};

// An event list: the calls wired in content, plus listeners code adds at run time.
// RemoveAll drops the run-time listeners only; what content wired stays (content owns it).
class Event {
 public:
  using Listener = std::function<void()>;

  void Invoke() const;
  int Add(Listener fn);
  void Remove(int id);
  void RemoveAll();
  std::size_t WiredCount() const { return wired.size(); }
  std::size_t ListenerCount() const { return listeners_.size(); }

  std::vector<EventCall> wired;

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

// Runs a named action on an object: "SetActive" or the first component that declares it.
// Returns false (and logs a warning) when nothing on the object has that action.
bool InvokeAction(SceneObject* target, const std::string& component, const std::string& action, const Json* arg);
// True when some component of the object (or the named one) declares the action.
bool HasAction(SceneObject* target, const std::string& component, const std::string& action);

template <>
struct FieldTraits<Event> {
  static constexpr const char* kind = "event";
  static void Save(const Event& v, Json& out, SaveContext& ctx);
  static bool Load(Event& v, const Json& in, LoadContext& ctx, std::string& err);
  static void Copy(Event& d, const Event& s, CopyContext& ctx);
};

}  // namespace engine
