#pragma once
// The program's name and version: on the status line and for --version.
inline constexpr char DoorNameText[] = "Tam's Pawn Shop";
inline constexpr char DoorVersionText[] = " v1.0";
