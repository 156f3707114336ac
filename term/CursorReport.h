#pragma once
// The terminal's answer to the cursor-position request (ESC [ 6 n).
#include <string_view>

// The column of the first cursor report (ESC [ row ; column R) in what the
// caller's terminal sent, keys typed before it or not; 0 when there is none.
int ReportedColumn(std::string_view answer);
