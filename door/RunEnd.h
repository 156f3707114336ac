#pragma once
// The run's end as far as it has come: none yet; the line found lost (the
// door's next check records the end); an end met, recorded until the exit
// takes it. Once an end is met, a lost line or a signal starts no other.
#include <optional>
#include <utility>

#include "door/EndRequest.h"

class RunEnd {
 public:
  // Only the first end recorded counts until the exit takes it: false for a later one.
  bool Record(EndRequest end) {
    met_ = true;
    if (recorded_) return false;
    recorded_ = std::move(end);
    return true;
  }
  // The exit runs: whatever it meets is recorded for it, nothing more is started.
  void ExitBegins() { met_ = true; }
  // The end recorded and not yet taken, to be looked at or given its note.
  const std::optional<EndRequest>& Recorded() const { return recorded_; }
  std::optional<EndRequest>& Recorded() { return recorded_; }
  // The end recorded, or the default (fatal) one; taken by the exit.
  EndRequest Take() { return std::exchange(recorded_, std::nullopt).value_or(EndRequest{}); }

  // The line found the carrier gone; only the door's next check acts on it.
  void NoteLineLost() { lineLost_ = true; }
  bool LineLost() const { return lineLost_; }
  bool Met() const { return met_; }
  // The line is lost and no end is met yet: the next check ends the visit.
  bool LineLostUnmet() const { return lineLost_ && !met_; }

  // Fatal ends logged so far: only the first log of a run waits for the file.
  int Announced = 0;

 private:
  bool met_ = false;
  bool lineLost_ = false;
  std::optional<EndRequest> recorded_;
};
