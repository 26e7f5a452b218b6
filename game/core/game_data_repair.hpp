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
// - each list is cut or filled to the default record's length (the default record fixes the
//   pads of the park), and a record whose type the game does not know or differs from the
//   default entry at its position (the kind of its pad) takes the default record's entry;
// - a negative level becomes 0 (not bought), a station level past the table of the catalogue's
//   resource for its type the top level (a type without a resource is the catalogue's fault,
//   and its levels are left as they are).
// Gives one line per change, for the log; none when the record was sound.
std::vector<std::string> RepairGameData(GameData& data, const GameResource& catalogue);

}  // namespace park
