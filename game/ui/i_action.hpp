#pragma once
#include <any>
#include <functional>

namespace park {

// A callback without arguments.
using Complete = std::function<void()>;

// Work a command carries out.
class IAction {
 public:
  virtual ~IAction() = default;
  virtual void Run(const std::any& data, Complete complete) = 0;
};

}  // namespace park
