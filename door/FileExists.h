#pragma once
// Whether a file named by one of the node's lines is there: the lines may
// carry blanks around a name, and an empty name names nothing.
#include <string_view>

bool FileExists(std::string_view name);
// Whether the name surely names nothing: what must not be written over.
bool FileAbsent(std::string_view name);
