#include "game/ui/command_process.hpp"

#include <algorithm>

namespace park {

bool CommandProcess::hasCommandPrcessing() const {
  return std::any_of(commands.begin(), commands.end(),
                     [](const std::shared_ptr<Command>& c) { return c && c->status() == Command::Status::processing; });
}

void CommandProcess::ExecuteCommand(std::shared_ptr<Command> command) {
  if (!command || hasCommandPrcessing()) return;
  commands.push_back(command);
  command->Execute(Complete{});
}

void CommandProcess::UndoCommand() {
  if (commands.empty()) return;
  std::shared_ptr<Command> last = commands.back();
  if (!last || last->status() != Command::Status::complete) return;
  // The completion removes the command it belongs to, once: a late or repeated call cannot take
  // another command off the record.
  std::weak_ptr<Command> undone = last;
  last->Undo([this, undone] {
    std::shared_ptr<Command> c = undone.lock();
    if (!c) return;
    auto it = std::find(commands.rbegin(), commands.rend(), c);
    if (it != commands.rend()) commands.erase(std::next(it).base());
  });
}

}  // namespace park
