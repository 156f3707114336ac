#pragma once
// Who owns a file, in the words both the door's log and the sysop's tool use.
#include <sys/types.h>

#include <string>

// "root", or the number where there is no such user or group.
std::string UserName(uid_t uid);
std::string GroupName(gid_t gid);
// The permission bits as four octal digits: "0644".
std::string ModeText(mode_t mode);
