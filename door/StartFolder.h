#pragma once
// Folders that the command line and the configuration give relative to the
// folder the door was started in (VARN's, as a host game starts its doors).
// They are made absolute at start-up, so that the door's change into its own
// folder never moves the files they name.
#include <string>
#include <string_view>

// `path` taken from `startFolder` (absolute): a path that begins with a
// slash or backslash, or is empty, stays as written, as does every path when
// the start folder is unknown (empty). Leading "./" parts are dropped; a
// final separator is kept.
std::string FromStartFolder(std::string_view startFolder, std::string_view path);
