#pragma once
// Code page 437 to Unicode, for drawing the local screen on a UTF-8 terminal.
#include <cstdint>
#include <string>

char32_t Cp437ToUnicode(uint8_t byte);

// A character of the table (all in the Basic Multilingual Plane) as UTF-8.
void AppendUtf8(std::string& out, char32_t c);
