/*
 * Keeps typed, named values in one vector that is searched in order by name. Setters go through
 * Slot, which finds, converts or creates the entry, so a write can change an entry's kind or grow
 * the vector. The typed getters go through FindKind and leave the vector as it is. Triggers share
 * boolValue with bools and are told apart by kind alone.
 */
#include "engine/anim/animation_controller.hpp"

#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"

namespace engine {

JP_REGISTER_COMPONENT(AnimationController);

namespace {
const char* KindName(AnimationParameterKind k) {
  switch (k) {
    case AnimationParameterKind::Float: return "float";
    case AnimationParameterKind::Int: return "integer";
    case AnimationParameterKind::Bool: return "bool";
    case AnimationParameterKind::Trigger: return "trigger";
  }
  return "unknown";
}
}  // namespace

// The pointer aims into `parameters`, so it holds only until the vector grows or is replaced. If a
// name occurs twice, the first entry wins.
const AnimationParameter* AnimationController::Find(std::string_view name) const {
  for (const auto& p : parameters)
    if (p.name == name) return &p;
  return nullptr;
}

const AnimationParameter* AnimationController::FindKind(std::string_view name, AnimationParameterKind kind) const {
  const AnimationParameter* p = Find(name);
  return p && p->kind == kind ? p : nullptr;
}

// The reference is good until the next entry is added, so the setters write through it at once.
AnimationParameter& AnimationController::Slot(std::string_view name, AnimationParameterKind kind) {
  for (auto& p : parameters) {
    if (p.name != name) continue;
    if (p.kind != kind) {
      // The last writer decides the kind; a mismatch is almost always a typo in content.
      Log::Warning("AnimationController '" + controllerName + "': parameter \"" + std::string(name) + "\" was a " +
                   KindName(p.kind) + ", now set as a " + KindName(kind));
      // Building the entry anew drops its old values: a float holding 2.5 that is set as integer 3
      // ends with floatValue 0 and intValue 3.
      p = AnimationParameter{p.name, kind};
    }
    return p;
  }
  parameters.push_back(AnimationParameter{std::string(name), kind});
  return parameters.back();
}

void AnimationController::SetInteger(std::string_view name, int value) {
  Slot(name, AnimationParameterKind::Int).intValue = value;
}
void AnimationController::SetFloat(std::string_view name, float value) {
  Slot(name, AnimationParameterKind::Float).floatValue = value;
}
void AnimationController::SetBool(std::string_view name, bool value) {
  Slot(name, AnimationParameterKind::Bool).boolValue = value;
}
void AnimationController::SetTrigger(std::string_view name) {
  Slot(name, AnimationParameterKind::Trigger).boolValue = true;
}
// Goes through Slot like the other setters, so resetting an unknown name creates a cleared
// trigger.
void AnimationController::ResetTrigger(std::string_view name) {
  Slot(name, AnimationParameterKind::Trigger).boolValue = false;
}

int AnimationController::GetInteger(std::string_view name, int defaultValue) const {
  const auto* p = FindKind(name, AnimationParameterKind::Int);
  return p ? p->intValue : defaultValue;
}
float AnimationController::GetFloat(std::string_view name, float defaultValue) const {
  const auto* p = FindKind(name, AnimationParameterKind::Float);
  return p ? p->floatValue : defaultValue;
}
bool AnimationController::GetBool(std::string_view name, bool defaultValue) const {
  const auto* p = FindKind(name, AnimationParameterKind::Bool);
  return p ? p->boolValue : defaultValue;
}
bool AnimationController::IsTriggerSet(std::string_view name) const {
  const auto* p = FindKind(name, AnimationParameterKind::Trigger);
  return p && p->boolValue;
}
// Clears the trigger in the same call that reports it, so a second call returns false until it is
// set again. A missing name creates nothing.
bool AnimationController::ConsumeTrigger(std::string_view name) {
  for (auto& p : parameters)
    if (p.name == name && p.kind == AnimationParameterKind::Trigger && p.boolValue) {
      p.boolValue = false;
      return true;
    }
  return false;
}

}  // namespace engine
