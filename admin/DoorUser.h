#pragma once
// The user the door runs as, and what that user may do with a file or a
// folder, worked out from their owner, group and mode and the user's groups
// (without running anything as that user, so that any sysop may ask).
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/FileOwners.h"

struct DoorUser {
  uid_t Uid = 0;
  gid_t Gid = 0;
  std::vector<gid_t> Groups;  // the primary group among them
  std::string Name;
};

// The user of that name or number; nothing when there is none.
std::optional<DoorUser> FindUser(const std::string& nameOrNumber);
// The user with this id; a user without a passwd entry keeps only its group.
DoorUser UserWithId(uid_t uid, gid_t gid);
DoorUser ProcessUser();

// "owner root, group root, mode 0755", or why it cannot be told.
std::string OwnerText(const std::string& path);

enum AccessWanted { MayRead = 4, MayWrite = 2, MayEnter = 1 };

// Empty when the user may do `wanted` (a mix of AccessWanted) with the
// absolute `path` and may enter every folder on its way; otherwise what
// stops the user, in words that name the file or folder. A missing path is
// no problem here. ACLs are not looked at.
std::string AccessProblem(const DoorUser& user, const std::string& path, int wanted);
// The same for making, replacing or removing a file in `folder`: writing and
// entering it, and, where the folder is sticky, owning it or `replaced`.
std::string FolderWriteProblem(const DoorUser& user, const std::string& folder,
                               const std::string& replaced = {});
