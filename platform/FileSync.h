#pragma once
// Flushing a written file down to the disk: all that a piece writing the
// host's shared files needs of the platform.
#include "platform/DosFiles.h"

class FileSync {
 public:
  virtual ~FileSync() = default;

  // Flushes what was written to the file down to the disk.
  virtual void SyncToDisk(DosFile& file) { file.Sync(); }
};
