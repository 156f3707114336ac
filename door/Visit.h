#pragma once
// Whether the visit goes on after a step, or ends: the caller leaves the
// shop, or the door met an end (a lost carrier, a signal, the time limits,
// the sysop's keys, a fatal error), which it has recorded in the run's
// state (RunFlags::End). Only the top of the program ends the run.
enum class [[nodiscard]] Visit { Stay, Leave };
