#pragma once
#include <memory>

#include "game/ui/i_action.hpp"

namespace park {

// An undoable piece of work. Derived commands set `status` while they run.
class Command {
 public:
  enum class Status { complete = 0, processing = 1 };
  enum class Type { none = 0 };

  explicit Command(std::shared_ptr<IAction> action) : action(std::move(action)) {}
  virtual ~Command() = default;

  virtual void Execute(Complete complete) = 0;
  virtual void Undo(Complete complete) = 0;

  Status status() const { return status_; }

 protected:
  void SetStatus(Status s) { status_ = s; }
  std::shared_ptr<IAction> action;

 private:
  Status status_ = Status::complete;
};

}  // namespace park
