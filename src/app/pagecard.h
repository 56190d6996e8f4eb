#pragma once
// The page's card: the simulated one until the user connects the USB board through the
// browser (Web Serial); the board then becomes the card for the next run, and a board that
// goes leaves the simulated card for the run after.
#include <functional>
#include <memory>

#include "app/cardsetup.h"
#include "platform/boardbus.h"
#include "platform/sidepanel.h"

namespace app {

// The page shows them by number (page/serial.js).
enum class PageCardState : int { Simulated, BoardNext, Board, BoardLost, NotABoard };

struct PageBoardPort {
    // The line the page opened since the last call, or nullptr.
    std::function<std::unique_ptr<platform::BoardLine>()> takeOffered;
    // Tells the page which card is in use; `reason` is why a port is not a board.
    std::function<void(PageCardState, const platform::BoardIdentity&, const std::string& reason)> show;
    // The panel beside the screen for a board while it is the card.
    std::function<std::unique_ptr<platform::SidePanel>(const platform::BoardBus&)> panelOf;
};

// `traced` keeps every access, to whichever card it went.
std::unique_ptr<CardSetup> OpenPageCard(bool traced, PageBoardPort port);

}  // namespace app
