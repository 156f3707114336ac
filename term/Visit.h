#pragma once
// How a step of the visit came out: the visit goes on, the caller leaves the
// shop (its way out follows), or the door met an end (a lost carrier, a
// signal, the time limits, the sysop's keys, a fatal error) and recorded it
// for the exit. After Ended every step returns at once, up to the top.
enum class [[nodiscard]] Visit { Stay, LeaveShop, Ended };
