#pragma once
// The USB board as the program's card (DRONVIK_CARD=board or board:DEVICE).
#include <memory>
#include <string>

#include "app/cardsetup.h"

namespace app {

// The board at `device`, or the first found when it is empty; nullptr with a one-line
// reason in `error` when there is none, it is not a board, or it speaks another protocol.
std::unique_ptr<CardSetup> OpenBoardCard(const std::string& device, bool traced, std::string* error);


}  // namespace app
