#pragma once
// State the three runners share for the whole program.
#include <cstdint>

namespace runner {

// Position in the table file, counted from 1, of the row in the runner's row buffer;
// the row error line shows it.
extern std::uint16_t RowCounter;

}  // namespace runner
