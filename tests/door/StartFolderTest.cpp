// Relative folders taken from the folder the door was started in.
#include "door/StartFolder.h"

#include <gtest/gtest.h>

#include "door/CommandLine.h"
#include "door/ConfigurationFile.h"

namespace {

TEST(FromStartFolder, OnlyRelativeFoldersAreTakenFromTheStartFolder) {
  // Start is the folder the door was started in, path the folder as given, and taken the expected
  // result.
  struct Case {
    const char* start;
    const char* path;
    const char* taken;
  };
  // Leading "./" or ".\" pieces are dropped, however many there are, so "././data/" becomes
  // "/srv/varn/data/", while ".." is kept and not resolved. A slash is put in when the start
  // folder lacks one: "/srv/varn" and "/srv/varn/" both give "/srv/varn/door".
  const Case cases[] = {
      {"/srv/varn", "./", "/srv/varn/"},
      {"/srv/varn", ".", "/srv/varn"},
      {"/srv/varn", ".\\", "/srv/varn/"},
      {"/srv/varn", "././data/", "/srv/varn/data/"},
      {"/srv/varn", "../doors/shop", "/srv/varn/../doors/shop"},
      {"/srv/varn", "door\\", "/srv/varn/door\\"},
      {"/srv/varn/", "door", "/srv/varn/door"},
      {"/", "door", "/door"},
      {"/", "./", "/"},
      // Absolute, empty, or no start folder known: as written.
      {"/srv/varn", "/srv/game/", "/srv/game/"},
      {"/srv/varn", "\\srv\\game\\", "\\srv\\game\\"},
      {"/srv/varn", "", ""},
      {"", "./", "./"},
  };
  for (const Case& c : cases) EXPECT_EQ(FromStartFolder(c.start, c.path), c.taken) << c.start << " " << c.path;
}

TEST(FromStartFolder, TheCommandLinesFoldersAndTheConfigurationsDirectories) {
  // The /CP folder is taken from the start folder before other values are built from it, so the
  // node file and the register directory carry the full path too. The 2 in the file name comes
  // from /N2.
  CommandLineValues v = ParseCommandLine("/CPdoors/shop /N2", "/srv/varn").Values;
  EXPECT_EQ(v.DoorPath, "/srv/varn/doors/shop");
  EXPECT_EQ(v.NodeConfigFile, "/srv/varn/doors/shop\\BRIMOX2.DAT");
  EXPECT_EQ(v.RegisterDirectory, std::optional<std::string>("/srv/varn/doors/shop"));
  EXPECT_EQ(ParseCommandLine("/CP/srv/shop /N2", "/srv/varn").Values.DoorPath, "/srv/shop");

  ConfigurationValues c =
      ParseConfiguration({"./", "../log", "3", "4", "5", "6", "0"}, "/srv/varn");
  EXPECT_EQ(c.GameDirectory, "/srv/varn/");
  EXPECT_EQ(c.FrameworkDirectory, "/srv/varn/../log\\");
  // Absolute folders keep their place, whichever slash they begin with, but the framework
  // directory still gains its closing backslash.
  c = ParseConfiguration({"/srv/game/", "\\srv\\log", "3", "4", "5", "6", "0"}, "/srv/varn");
  EXPECT_EQ(c.GameDirectory, "/srv/game/");
  EXPECT_EQ(c.FrameworkDirectory, "\\srv\\log\\");
}

}  // namespace
