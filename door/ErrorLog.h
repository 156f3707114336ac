#pragma once
// The error log BRIMOX.ERR: one line per fatal condition.
#include <string>
#include <string_view>

#include "platform/Clock.h"

// MM-DD-YYYY-HH:MM:SS, the message, CR LF.
std::string ErrorLogLine(const LocalTime& time, std::string_view message);
