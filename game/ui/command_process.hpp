#pragma once
#include <memory>
#include <vector>

#include "game/core/singleton.hpp"
#include "game/ui/command.hpp"

namespace park {

// Runs commands one at a time and undoes them last first.
class CommandProcess : public Singleton<CommandProcess> {
 public:
  // Some recorded command is still processing.
  bool hasCommandPrcessing() const;
  // Ignored while a command is processing; otherwise recorded and executed.
  void ExecuteCommand(std::shared_ptr<Command> command);
  // Undoes the last command when it is complete; it leaves the record once its undo reports
  // completion.
  void UndoCommand();
  int CommandCount() const { return static_cast<int>(commands.size()); }

  // Forgets every command (tests, and a shell going away).
  void Clear() { commands.clear(); }

 private:
  std::vector<std::shared_ptr<Command>> commands;
};

}  // namespace park
