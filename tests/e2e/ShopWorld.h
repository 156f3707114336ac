#pragma once
// One node's world for the fault tests: three players in PLAYER.DAT, the
// caller Bob in the middle, his drop file and the node's configuration, and
// the checks of what a visit leaves on disk.
#include <functional>
#include <string>

#include "DoorFixture.h"

// MMDDYY of today, as the register stores it.
std::string TodayStamp();

class ShopWorld {
 public:
  static constexpr int CallerRecord = 2;

  // `shape` adjusts Bob's record before the files are written.
  explicit ShopWorld(const std::function<void(PlayerRecord&)>& shape = {});

  std::string PlayerFile() const { return fixture.GameDir + "/PLAYER.DAT"; }
  std::string DropFile() const { return fixture.GameDir + "/INFO.1"; }
  std::string ErrorLog() const { return fixture.DoorDir + "/BRIMOX.ERR"; }
  std::string RecordBytes(int number) const;
  // The register's record n (56 bytes), empty when PAWN.DAT does not hold it.
  std::string RegisterRecord(int n) const;

  // Bob's drop file for local mode (port 0): the sysop's terminal is his.
  void UseLocalMode();
  // Bob's drop file for a serial device driven by the door (port 1, not FOSSIL).
  void UseSerialDevice();

  // The file's length, the other two records byte for byte, and Bob's
  // record exactly as `expected` encodes.
  void ExpectPlayerFile(const PlayerRecord& expected) const;
  // Fourteen lines, fairy flag and minutes written back, the rest copied.
  void ExpectDropFileRewritten() const;
  // After a kill that follows the signal closely: the drop file may still be
  // VARN's own (the kill came while it was being flushed), never half of one.
  void ExpectDropFileOldOrRewritten() const;
  void ExpectDropFileAsBefore() const;
  // The log's last line, without its date and time.
  std::string LastLogMessage() const;

  // A door that must meet permissions: as root a copy of it runs as
  // another user, who then owns the files (root would pass every permission
  // check). The copy lies in the node's temporary folder, since the clone
  // may lie where that user cannot enter. `Unreachable` says why the test
  // cannot run when even the temporary folder is closed to that user.
  struct DoorRun {
    std::string Program;
    std::function<void()> Prepare;
    std::string Unreachable;
  };
  DoorRun DoorWithoutPrivileges();

  DoorFixture fixture;
  PlayerRecord before;
  std::string playerFileBefore, dropFileBefore;

 private:
  void WriteBobsDropFile(int port, const std::string& driver);
};
