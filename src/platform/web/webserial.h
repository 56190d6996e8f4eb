#pragma once
// The board's line in the page: the Web Serial port the page opened (page/serial.js), and
// what the page's bar says of the card.
#include <memory>
#include <string>

#include "platform/boardbus.h"

namespace platform::web {

// The port the page has opened since the last call, as a board's line; nullptr when none.
std::unique_ptr<BoardLine> TakeOfferedBoardLine();

// `shown` is the state by its number, as page/serial.js's showCard names them (the page
// card's states); `board` for a board's states, `reason` for a port that is not a board.
void ShowCard(int shown, const BoardIdentity& board, const std::string& reason);

}  // namespace platform::web
