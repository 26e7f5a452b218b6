#pragma once
#include <string>
#include <vector>

#include "game/core/game_data.hpp"

namespace park {

class GameResource;

// A stored record can say anything (an edited or damaged save); the pads and station bodies
// index level tables with it and look resources up by its types. This brings a record read
// from the store within what the catalogue serves:
// - a balance below zero becomes 0 (nothing in the game spends past the balance);
// - a station or employee record of a type the game does not know takes the default record's
//   entry at its position, or is dropped when the default record has none there (such records
//   lie past every pad of the park, so no other record moves);
// - a negative level becomes 0 (not bought), a station level past the table of the catalogue's
//   resource for its type the top level (a type without a resource is the catalogue's fault,
//   and its levels are left as they are).
// Gives one line per change, for the log; none when the record was sound.
std::vector<std::string> RepairGameData(GameData& data, const GameResource& catalogue);

}  // namespace park
