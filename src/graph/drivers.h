#pragma once
// The graphics drivers and their modes by number, as InitGraph takes them and the driver
// files list them.

namespace graph {

// Drivers.
inline constexpr int CurrentDriver = -128;
inline constexpr int Detect = 0, CGA = 1, MCGA = 2, EGA = 3, EGA64 = 4, EGAMono = 5,
                     IBM8514 = 6, HercMono = 7, ATT400 = 8, VGA = 9, PC3270 = 10;

// Modes.
inline constexpr int EGALo = 0, EGAHi = 1;
inline constexpr int EGAMonoHi = 3;
inline constexpr int HercMonoHi = 0;
inline constexpr int VGALo = 0, VGAMed = 1, VGAHi = 2;

}  // namespace graph
