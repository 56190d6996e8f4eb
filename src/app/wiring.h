#pragma once
// The dialog that shows how the six traffic-light lamps are wired to the card's outputs.
namespace app {

void ShowWiringDialog();

}  // namespace app
