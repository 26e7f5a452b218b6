#pragma once
#include <functional>

namespace park {

// The lifecycle requests every manager answers.
class IManager {
 public:
  virtual ~IManager() = default;
  virtual void Init() = 0;
  virtual void StartGame() = 0;
  virtual void RePlay() = 0;
  virtual void Next() = 0;
  virtual void Lose() = 0;
  virtual void Win() = 0;
};

// What GameManager runs on each of its managers.
using ActionManager = std::function<void(IManager&)>;

}  // namespace park
