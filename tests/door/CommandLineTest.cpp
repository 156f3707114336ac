#include "door/CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct Case {
  const char* line;
  const char* doorPath;
  int node;
  int handshake;
  int debug;
  const char* configFile;
};

TEST(ParseCommandLine, FindsPathNodeAndSwitches) {
  const Case cases[] = {
      {"/CPC:\\DOORS\\SHOP /N1", "C:\\DOORS\\SHOP", 1, 0, 0, "C:\\DOORS\\SHOP\\BRIMOX1.DAT"},
      // Switches in lower case; the path keeps its case.
      {"/cpc:\\doors\\shop /n1 /hs2 /db", "c:\\doors\\shop", 1, 2, 1, "c:\\doors\\shop\\BRIMOX1.DAT"},
      {"/CP/srv/bbs/Shop /N12", "/srv/bbs/Shop", 12, 0, 0, "/srv/bbs/Shop\\BRIMOX12.DAT"},
      // The node is read from two characters; a switch glued to it is no switch.
      {"/CP/srv/door /N1/HS2", "/srv/door", 1, 0, 0, "/srv/door\\BRIMOX1.DAT"},
      {"/CP/srv/door /N123", "/srv/door", 12, 0, 0, "/srv/door\\BRIMOX12.DAT"},
      // /n and /db inside a Unix path are not switches.
      {"/CP/srv/nodes/n1/db/hs/shop /N3", "/srv/nodes/n1/db/hs/shop", 3, 0, 0,
       "/srv/nodes/n1/db/hs/shop\\BRIMOX3.DAT"},
      {"/CP/home/bbs/N2 /N2 /DB", "/home/bbs/N2", 2, 0, 1, "/home/bbs/N2\\BRIMOX2.DAT"},
      {"   /CP/x /DB /HS1 /N4", "/x /DB /HS1", 4, 1, 1, "/x /DB /HS1\\BRIMOX4.DAT"},
      {"/CP/x /N2 /HS3 /DB", "/x", 2, 3, 1, "/x\\BRIMOX2.DAT"},
      {"/CP/x /Nx", "/x", 0, 0, 0, "/x\\BRIMOX0.DAT"},
      {"/CP/x /N1 /HSx", "/x", 1, 0, 0, "/x\\BRIMOX1.DAT"},
      {"/CP /N1", "", 1, 0, 0, "\\BRIMOX1.DAT"},
  };
  for (const Case& c : cases) {
    CommandLineResult r = ParseCommandLine(c.line);
    ASSERT_EQ(r.Error, CommandLineError::None) << c.line;
    EXPECT_EQ(r.Values.DoorPath, c.doorPath) << c.line;
    EXPECT_EQ(r.Values.NodeNumber, c.node) << c.line;
    EXPECT_EQ(r.Values.HandshakeMode, c.handshake) << c.line;
    EXPECT_EQ(r.Values.DebugStatus, c.debug) << c.line;
    EXPECT_EQ(r.Values.NodeConfigFile, c.configFile) << c.line;
  }
}

TEST(ParseCommandLine, MissingSwitchesAreReported) {
  struct Bad {
    const char* line;
    CommandLineError error;
  } cases[] = {
      {"", CommandLineError::NoDoorPath},
      {"/N1", CommandLineError::NoDoorPath},
      {"/C P/x /N1", CommandLineError::NoDoorPath},
      {"/CP/x", CommandLineError::NoNode},
      {"/CP/x/N1", CommandLineError::NoNode},
      {"/CP", CommandLineError::NoNode},
      {"/N1 /CP/x", CommandLineError::NoNode},
      {"/CP/srv/nodes/n1", CommandLineError::NoNode},
  };
  for (const Bad& c : cases) EXPECT_EQ(ParseCommandLine(c.line).Error, c.error) << c.line;
}

// The two folders after "/CP", each by its own rule: the door's ends before
// the blank in front of the first "/N", the visit register's at the first
// blank. They part only when the folder holds a blank or "/CP" comes twice.
TEST(ParseCommandLine, DoorFolderAndRegisterFolderSideBySide) {
  using enum CommandLineError;
  struct Folders {
    const char* line;
    CommandLineError error;
    const char* doorPath;           // looked at only without an error
    const char* registerDirectory;  // nullptr: none found
  } cases[] = {
      {"/CPC:\\DOORS\\SHOP /N1", None, "C:\\DOORS\\SHOP", "C:\\DOORS\\SHOP"},
      {"   /cp/srv/Doors/shop /n1 /db", None, "/srv/Doors/shop", "/srv/Doors/shop"},
      {"/CP /N1", None, "", ""},
      {"/CPfirst /CPsecond /N1", None, "first /CPsecond", "first"},
      {"/CP/srv/my doors/shop /N1", None, "/srv/my doors/shop", "/srv/my"},
      {"/CP/x /DB /HS1 /N4", None, "/x /DB /HS1", "/x"},
      {"/CP/srv/shop  /N1", None, "/srv/shop ", "/srv/shop"},
      {"/CP/srv/shop /X", NoNode, "", "/srv/shop"},
      {"/CP/srv/shop", NoNode, "", nullptr},
      {"/N1 /CP/srv/shop", NoNode, "", nullptr},
      {"/N1", NoDoorPath, "", nullptr},
  };
  for (const Folders& c : cases) {
    CommandLineResult r = ParseCommandLine(c.line);
    ASSERT_EQ(r.Error, c.error) << c.line;
    if (c.error == None) {
      EXPECT_EQ(r.Values.DoorPath, c.doorPath) << c.line;
    }
    if (c.registerDirectory == nullptr) {
      EXPECT_FALSE(r.Values.RegisterDirectory.has_value()) << c.line;
    } else {
      EXPECT_EQ(r.Values.RegisterDirectory, std::optional<std::string>(c.registerDirectory)) << c.line;
    }
  }
}

TEST(JoinArguments, SingleBlanksBetweenArguments) {
  const char* argv[] = {"pawnshop", "/CP/srv/door", "/N1", "/DB"};
  EXPECT_EQ(JoinArguments(4, argv), "/CP/srv/door /N1 /DB");
  EXPECT_EQ(JoinArguments(1, argv), "");
}

}  // namespace
