#pragma once
// Texts of the door's files and its error numbers, put into words a sysop
// reads on a UTF-8 terminal.
#include <cstdint>
#include <string>
#include <string_view>

struct RuntimeError;

// Bytes in the PC character set, as UTF-8; trailing blanks removed.
std::string ShownText(std::string_view bytes);
// The same in double quotes, so leading blanks and empty texts show.
std::string QuotedText(std::string_view bytes);

// "file not found" for 53, and so on.
std::string ErrorMeaning(int errorNumber);
// "run-time error 53 (/srv/varn/PLAYER.DAT): file not found".
std::string ErrorText(const RuntimeError& error);

// ShownText cut or padded with blanks to `width` characters on the screen.
std::string ShownColumn(std::string_view bytes, size_t width);
// A number right-aligned in `width` columns.
std::string NumberColumn(int64_t value, size_t width);
