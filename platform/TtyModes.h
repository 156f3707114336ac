#pragma once
// Terminal modes and descriptor flags that the program changes on a line or
// a console, kept so that every way out can give them back: a regular close,
// exit(), and a fatal signal (the restore is async-signal-safe).
#include <termios.h>

// Remembers the termios (when fd is a terminal) and the status flags of fd.
// Returns a slot for RestoreTtyState, -1 when the table is full or fd is bad.
int SaveTtyState(int fd);
// Gives fd its saved state back and frees the slot; -1 is ignored.
void RestoreTtyState(int slot);
// The saved mode of a slot (false when it holds no terminal mode).
bool SavedTtyMode(int slot, termios& mode);
// Bytes that put the terminal back (screen, cursor) which only the program's
// own close would otherwise send; written by RestoreAllTtyStates. At most
// 63 bytes are kept.
void SetTtyLeaveBytes(int slot, const char* bytes);
// Restores every slot still held; for atexit and fatal-signal paths.
void RestoreAllTtyStates();

// No echo, no line editing, no CR/LF translation either way, no signals or
// flow control from keys, 8 data bits: every byte passes as it is.
void MakeRaw(termios& mode);
