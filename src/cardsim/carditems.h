#pragma once
// The simulated card's outside world as the headless script and run scenarios name it:
//   inputs HEX                   the eight switches, 00 to FF, bit k-1 = input k
//   adc VOLTS                    the A/D input by hand, 0 to 12
//   adc-source manual|dac|lag SECONDS|sine SECONDS|triangle SECONDS
//                                what the A/D input is wired to
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cardsim {

class SimulatedCard;

// One item, ready to act on a card.
using CardChange = std::function<void(SimulatedCard&)>;

bool IsCardItem(std::string_view verb);
// The change `verb` with `args` makes, or the usage line of the item when they are wrong.
std::variant<CardChange, std::string> ParseCardItem(std::string_view verb, const std::vector<std::string>& args);

}  // namespace cardsim
