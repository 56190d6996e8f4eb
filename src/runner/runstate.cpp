#include "runner/runstate.h"

namespace runner {

std::uint16_t RowCounter = 1;

}  // namespace runner
