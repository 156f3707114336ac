#pragma once
// Unix stream sockets named by a file in a folder. A folder's path may be
// longer than a socket address holds; the name is then reached through the
// folder's descriptor in /proc.
#include <sys/types.h>

#include <string>

// The socket file of a node's console in the door's folder.
std::string ConsoleSocketName(int node);

// A listening, non-blocking socket at folder/name with mode 0600. It is made
// in a private folder beside it (0700, removed again) and renamed over
// folder/name, so a socket left by a killed process is replaced at once and
// no client ever finds none or a half-made one. -1 when it cannot be made.
// `inode` identifies the file made.
int ListenInFolder(const std::string& folder, const std::string& name, ino_t& inode);
// Removes folder/name if it is still the file `inode` (not a newer node's).
void RemoveSocketFile(const std::string& folder, const std::string& name, ino_t inode);

// A connected, blocking socket to folder/name; -1 with errno set otherwise
// (ECONNREFUSED: a file that no live process listens on).
int ConnectInFolder(const std::string& folder, const std::string& name);

// The user id of the process at the other end, and its process id when
// `pid` is given.
bool PeerUid(int fd, uid_t& uid, pid_t* pid = nullptr);
