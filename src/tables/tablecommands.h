#pragma once
// The commands of a table view. The field editor executes them for keys, the mouse for
// clicks; other views send them as command events whose info pointer is the view.
#include <cstdint>

namespace tables {

inline constexpr std::uint16_t cmCommitField = 4403;  // finish the field and edit it again
inline constexpr std::uint16_t cmPrevField = 4415, cmNextField = 4416, cmFirstField = 4418,
                               cmLastField = 4419, cmClickField = 4420;
// Above cmClickField the commands change the row.
inline constexpr std::uint16_t cmNewLine = 4421, cmRowUp = 4422, cmRowDown = 4423, cmPageUp = 4424,
                               cmPageDown = 4425, cmPageTop = 4426, cmPageBottom = 4427,
                               cmFirstRow = 4428, cmLastRow = 4429;
inline constexpr std::uint16_t cmFirstTableCommand = cmCommitField, cmLastTableCommand = cmLastRow;

// F9 in the question before a row is deleted.
inline constexpr std::uint16_t hcDeleteRow = 31;

// Broadcast to the desktop by a view that changed its file when it loses the focus.
inline constexpr std::uint16_t cmTableChanged = 4405;

}  // namespace tables
