#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.hpp"

namespace engine {

enum class AnimationParameterKind { Float = 0, Int = 1, Bool = 2, Trigger = 3 };

// One named parameter. Content may declare them up front (with a starting value); code that
// sets an undeclared name creates it.
struct AnimationParameter {
  std::string name;
  AnimationParameterKind kind = AnimationParameterKind::Float;
  float floatValue = 0;
  int intValue = 0;
  bool boolValue = false;  // bools and triggers
  void Describe(Fields& f) {
    f("name", name);
    f("kind", kind);
    f("floatValue", floatValue);
    f("intValue", intValue);
    f("boolValue", boolValue);
  }
};

// Named parameters that game code writes and the client's procedural rig reads (walk cycle,
// carry pose). A trigger stays set until the rig consumes it or code resets it, so a trigger
// fired between two rig updates is never lost.
class AnimationController : public Component {
  JP_COMPONENT(AnimationController)
 public:
  // Which rig the client drives with these parameters (the model's controller).
  std::string controllerName;
  // Playback speed multiplier for the rig.
  float speed = 1.0f;
  std::vector<AnimationParameter> parameters;

  void SetInteger(std::string_view name, int value);
  void SetFloat(std::string_view name, float value);
  void SetBool(std::string_view name, bool value);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);

  // Unknown names, or a name of another kind, read as the default.
  int GetInteger(std::string_view name, int defaultValue = 0) const;
  float GetFloat(std::string_view name, float defaultValue = 0) const;
  bool GetBool(std::string_view name, bool defaultValue = false) const;
  bool IsTriggerSet(std::string_view name) const;
  // True once for a set trigger, which it clears; false otherwise.
  bool ConsumeTrigger(std::string_view name);

  bool HasParameter(std::string_view name) const { return Find(name) != nullptr; }
  const AnimationParameter* Find(std::string_view name) const;

  void Describe(Fields& f) override {
    f("controllerName", controllerName);
    f("speed", speed);
    f("parameters", parameters);
  }

 private:
  AnimationParameter& Slot(std::string_view name, AnimationParameterKind kind);
  const AnimationParameter* FindKind(std::string_view name, AnimationParameterKind kind) const;
};

}  // namespace engine
