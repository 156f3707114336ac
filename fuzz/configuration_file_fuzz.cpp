// A node configuration file as found on disk, read through the door's own
// line reading and parsed. Only the run-time errors of a short or corrupt
// file (62) or an IRQ too large (6) may come out; a directory line always
// ends in a separator, and reading it again changes nothing.
#include <cstdint>

#include "FuzzSupport.h"
#include "door/ConfigurationFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScratchFile file;
  try {
    auto lines = file.Lines(std::string_view(reinterpret_cast<const char*>(data), size), ConfigurationLines,
                            ConfigurationMaxBytes);
    ConfigurationValues v = ParseConfiguration(lines);
    for (const std::string* dir : {&v.GameDirectory, &v.FrameworkDirectory}) {
      Require(!dir->empty() && (dir->back() == '\\' || dir->back() == '/'), "directory ends in a separator");
      Require(DirectoryLine(*dir) == *dir, "a directory line read twice is the same");
    }
  } catch (const RuntimeError& e) {
    Require(e.Number == ErrorNumber::InputPastEnd || e.Number == ErrorNumber::Overflow,
            "only 62 or 6 from a configuration file");
  }
  return 0;
}
