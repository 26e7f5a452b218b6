#pragma once
#include "game/ui/text_table_view_data_source.hpp"

namespace park {

// The park at a glance, read from the live game record each time the table lays itself out:
// the balance, the stations open and their levels, the employees hired.
class ParkStatsDataSource : public TextTableViewDataSource {
  JP_COMPONENT(ParkStatsDataSource)
 protected:
  void Refresh() override;
};

}  // namespace park
