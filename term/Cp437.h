#pragma once
// Code page 437 to Unicode, for drawing the local screen on a UTF-8 terminal.
#include <cstdint>

char32_t Cp437ToUnicode(uint8_t byte);
