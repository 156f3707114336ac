/*
 * Judges from ids, mode bits and group lists whether a user can reach and use a path. A DoorUser
 * is first built from the passwd and group databases, or from the running process; AccessProblem
 * then tests every folder on the way and the target itself, and FolderWriteProblem adds the rule
 * for sticky folders. The answers are texts for the sysop. An empty one means that no obstacle was
 * found, which is also the answer when a path cannot be looked at.
 */
#include "admin/DoorUser.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {

// The entry belongs to the C library and a later lookup may overwrite it, so its values are copied
// into the DoorUser.
DoorUser FromPasswd(const passwd& entry) {
  DoorUser user{entry.pw_uid, entry.pw_gid, {}, entry.pw_name};
  int count = 32;
  for (;;) {
    user.Groups.resize(static_cast<size_t>(count));
    int asked = count;
    // When the list is too short the call fails and puts the number needed in asked. With 40
    // groups the first round asks for 32 and fails, the second asks for 40 and succeeds.
    if (getgrouplist(entry.pw_name, entry.pw_gid, user.Groups.data(), &asked) >= 0) {
      user.Groups.resize(static_cast<size_t>(asked));
      break;
    }
    // Without a larger number to try, another round would fail the same way and the loop would
    // never end.
    if (asked <= count) {  // cannot be told: the primary group alone
      user.Groups = {entry.pw_gid};
      break;
    }
    count = asked;
  }
  return user;
}

// Gid is tested on its own because the list ProcessUser gets from getgroups need not contain the
// effective group.
bool InGroup(const DoorUser& user, gid_t gid) {
  return user.Gid == gid || std::find(user.Groups.begin(), user.Groups.end(), gid) != user.Groups.end();
}

// The permission bits that apply to this user, as rwx in the low three.
int BitsFor(const DoorUser& user, const struct stat& st) {
  // The first class that fits decides, even if a later one grants more: with mode 0604 a member of
  // the file's group gets 0, although others may read.
  if (user.Uid == st.st_uid) return (st.st_mode >> 6) & 7;
  if (InGroup(user, st.st_gid)) return (st.st_mode >> 3) & 7;
  return st.st_mode & 7;
}

bool Allowed(const DoorUser& user, const struct stat& st, int wanted) {
  if (user.Uid == 0) {
    // Root reads and writes anything, and enters a folder or runs a file
    // only when some execute bit is set.
    return !(wanted & MayEnter) || S_ISDIR(st.st_mode) || (st.st_mode & 0111);
  }
  // Every wanted bit must be there: write and enter (3) against r-x (5) leaves 1, so it is
  // refused.
  return (BitsFor(user, st) & wanted) == wanted;
}

bool ReadOnlyMount(const std::string& path) {
  struct statvfs vfs;
  return statvfs(path.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY);
}

std::string Wanted(int wanted, bool folder) {
  std::string text;
  auto add = [&](const char* word) { text += (text.empty() ? "" : " and ") + std::string(word); };
  if (wanted & MayRead) add("read");
  if (wanted & MayWrite) add("write");
  if (wanted & MayEnter) add(folder ? "enter" : "run");
  return text;
}

std::string Refused(const DoorUser& user, const std::string& path, int wanted, bool folder) {
  return user.Name + " may not " + Wanted(wanted, folder) + " " + (folder ? "the folder " : "") + path + " (" +
         OwnerText(path) + ")";
}

}  // namespace

// A name goes before a number, so an account whose name is all digits is found by that name.
// Otherwise the whole text must be a number that fits uid_t: "12ab" finds nobody.
std::optional<DoorUser> FindUser(const std::string& nameOrNumber) {
  if (const passwd* entry = getpwnam(nameOrNumber.c_str())) return FromPasswd(*entry);
  uid_t uid = 0;
  auto [end, error] = std::from_chars(nameOrNumber.data(), nameOrNumber.data() + nameOrNumber.size(), uid);
  if (error != std::errc() || end != nameOrNumber.data() + nameOrNumber.size()) return std::nullopt;
  if (const passwd* entry = getpwuid(uid)) return FromPasswd(*entry);
  return std::nullopt;
}

DoorUser UserWithId(uid_t uid, gid_t gid) {
  if (const passwd* entry = getpwuid(uid)) return FromPasswd(*entry);
  return DoorUser{uid, gid, {gid}, std::to_string(uid)};
}

DoorUser ProcessUser() {
  DoorUser user = UserWithId(geteuid(), getegid());
  // What this process has, not what the passwd file lists.
  int count = getgroups(0, nullptr);
  if (count > 0) {
    user.Groups.resize(static_cast<size_t>(count));
    // Should the second call fail, the list ends up empty and only Gid counts.
    user.Groups.resize(static_cast<size_t>(std::max(0, getgroups(count, user.Groups.data()))));
  }
  user.Gid = getegid();
  return user;
}

std::string OwnerText(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "cannot be looked at";
  return "owner " + UserName(st.st_uid) + ", group " + GroupName(st.st_gid) + ", mode " + ModeText(st.st_mode);
}

std::string AccessProblem(const DoorUser& user, const std::string& path, int wanted) {
  // Every folder on the way must let the user in.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    // The search starts after the leading slash, so for /a/b/c this tests /a and then /a/b. The
    // first folder that refuses is the one reported.
    std::string folder = path.substr(0, slash);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) return {};
    if (!Allowed(user, st, MayEnter)) return Refused(user, folder, MayEnter, true);
  }
  std::string own = path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
  struct stat st;
  if (stat(own.c_str(), &st) != 0) return {};
  bool folder = S_ISDIR(st.st_mode);
  if (!Allowed(user, st, wanted)) return Refused(user, own, wanted, folder);
  // Mode bits say nothing about the mount, which stops root as well.
  if ((wanted & MayWrite) && ReadOnlyMount(own))
    return own + " lies on a file system mounted read-only";
  return {};
}

std::string FolderWriteProblem(const DoorUser& user, const std::string& folder, const std::string& replaced) {
  if (std::string problem = AccessProblem(user, folder, MayWrite | MayEnter); !problem.empty()) return problem;
  struct stat dir, file;
  // Each test is a reason why the sticky bit does not matter here, and their order keeps dir and
  // file from being read before they are filled. lstat is used because replacing a link concerns
  // the link's owner, not its target's.
  if (user.Uid == 0 || replaced.empty() || stat(folder.c_str(), &dir) != 0 || !(dir.st_mode & S_ISVTX) ||
      dir.st_uid == user.Uid || lstat(replaced.c_str(), &file) != 0 || file.st_uid == user.Uid)
    return {};
  return "the folder " + folder + " is sticky (" + OwnerText(folder) + "): " + user.Name + " may not replace " +
         replaced + ", which is " + UserName(file.st_uid) + "'s";
}
