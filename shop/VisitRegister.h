#pragma once
// The shop's once-a-day visit register in a door directory: PAWN.AMT holds
// the number of records as digits and CR LF, PAWN.DAT 56-byte records of the
// caller's name (50 bytes) and the last visit's date (MMDDYY).
//
// Free functions on the directory, so that the admin tool works on the same
// files in the same way. Every step that reads the count holds a lock on
// PAWN.AMT for the whole step, and every record is written under a lock on
// PAWN.DAT, so copies of the door on other nodes never take the same number.
// Errors are raised as RuntimeError (a lock held too long is error 70), for
// the caller to retry.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "platform/DosFiles.h"

constexpr size_t VisitRecordSize = 56;
constexpr size_t VisitNameWidth = 50;
constexpr size_t VisitStampWidth = 6;
// Record numbers are 16-bit: the register holds at most this many callers.
constexpr int16_t MaxVisitCount = 32767;
// How long a step waits for another node's lock before it fails with 70.
constexpr int DefaultLockBoundMs = 500;

// The directory joined to the name with a backslash, as the door writes it.
std::string VisitCountPath(std::string_view directory);
std::string VisitRecordsPath(std::string_view directory);

// MMDDYY of a date.
std::string TodayStamp(const LocalTime& now);

struct VisitLookup {
  int16_t VisitCount = 0;    // PAWN.AMT after the step
  int16_t RecordNumber = 0;  // from 1; 0 when the caller could not be given a record
  std::string StoredDate;    // the record's 6 date bytes; empty for a caller added now
  // The caller's claim on the record, held as long as this file stays open:
  // an exclusive lock on a byte of PAWN.DAT far past every record, so the
  // kernel drops it however the door ends and no stale claim is left.
  DosFile Claim;
  bool InUseElsewhere = false;  // another door holds the claim: the caller is in the shop there
  std::string CountProblem;     // for the log when PAWN.AMT held no count
};

// Finds the caller's record by the exact 50-byte name (first match), or
// adds a new one: its name and a blank date are written at once, then
// PAWN.AMT is raised, all under the count's lock, so a caller who hangs up
// is found again next time and never counted twice. A register already full
// takes over the first record dated another day than `today` (its caller
// may enter today all the same, so nothing is lost); with none, the caller
// gets record number 0 and no claim.
//
// The record is then claimed for this visit; when another door holds that
// claim the lookup says InUseElsewhere and changes nothing.
//
// A PAWN.AMT that holds no number, a negative one, or fewer than the
// records PAWN.DAT holds, is never taken as it is (the next new caller
// would overwrite a stored one): the records PAWN.DAT holds are counted
// instead, PAWN.AMT is rewritten with that count, and CountProblem says what
// was found.
VisitLookup FindOrAddVisitor(std::string_view directory, std::string_view callerName,
                             std::string_view today, int lockBoundMs = DefaultLockBoundMs);

// Writes record `recordNumber` (from 1): the name padded to 50, the stamp.
void WriteVisitRecord(std::string_view directory, int16_t recordNumber,
                      std::string_view callerName, std::string_view stamp,
                      int lockBoundMs = DefaultLockBoundMs);

struct VisitRecord {
  int16_t Number = 0;
  std::string Name;   // 50 bytes as stored
  std::string Stamp;  // 6 bytes as stored
};

// The counted records that PAWN.DAT holds (a counted caller still in the
// shop for the first time has none yet).
std::vector<VisitRecord> ListVisitRecords(std::string_view directory,
                                         int lockBoundMs = DefaultLockBoundMs);

// Lets a caller in again today: blanks the date of every record with that
// name, leaving names and numbers as they are. Returns how many it changed.
int ForgetVisitor(std::string_view directory, std::string_view callerName,
                  int lockBoundMs = DefaultLockBoundMs);
