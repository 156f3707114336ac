// nodes add: a configuration for every node of a range, copied from one the
// sysop wrote, since a BBS hands out node numbers per connection.
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <ostream>

#include "admin/AdminCommand.h"
#include "admin/Arguments.h"
#include "admin/TextForSysop.h"
#include "door/CommandLine.h"
#include "door/ConfigurationFile.h"
#include "door/Text.h"
#include "platform/DosFiles.h"

namespace {

constexpr int kHighestNode = 99;  // the door reads two digits after /N

struct NodeRange {
  int First = 0, Last = 0;
};

// Takes "5" as one node and "2-4" as both ends. The text is cut at the first dash, so "2-4-6"
// hands "4-6" to WholeNumber as the last node. Both ends are held to 1 to 99 here, which the
// int16_t casts in Run rely on.
NodeRange ParseRange(const Arguments& args, const std::string& text) {
  size_t dash = text.find('-');
  NodeRange range;
  range.First = static_cast<int>(args.WholeNumber(text.substr(0, dash), "the first node", 1, kHighestNode));
  range.Last = dash == std::string::npos
                   ? range.First
                   : static_cast<int>(args.WholeNumber(text.substr(dash + 1), "the last node", 1, kHighestNode));
  // Equal ends pass: "3-3" is the one node 3.
  if (range.Last < range.First) args.Fail("the node range " + text + " runs backwards");
  return range;
}

// The configuration's bytes as they are, once the door's own reading takes them.
std::string ReadConfiguration(const std::string& path) {
  DosFile file = DosFile::Open(path, OpenMode::Input);
  std::vector<std::string> lines = ReadTextLines(file, ConfigurationLines, ConfigurationMaxBytes);
  // The parsed result is dropped; the call stands here so that a configuration the door's own
  // parser throws on is not copied to a whole range of nodes.
  static_cast<void>(ParseConfiguration(lines));
  // Read again from offset 0 for the file's full length, not joined from the lines above, so line
  // ends and whatever follows the parsed lines reach the copies unchanged.
  std::string bytes = file.ReadAt(0, static_cast<size_t>(file.Length()));
  file.Close();
  return bytes;
}

// The source's stat is taken once by Run and passed in for its owner and group. They are set
// through the open descriptor, so this has to come before Close.
void WriteCopy(const std::string& path, const std::string& bytes, const struct stat& source) {
  DosFile file = DosFile::Open(path, OpenMode::Output);
  file.Write(bytes);
  // Run as root, the copies are the source's owner's, as the door's user reads them.
  if (geteuid() == 0 && fchown(file.Fd(), source.st_uid, source.st_gid) != 0) {
  }
  file.Close();
}

// Goes in three steps: read and parse the source, look at the target names, then write. The first
// two change nothing on disk, so a refusal there leaves the folder as it was.
int Run(Arguments& args, std::ostream& out) {
  const bool force = args.TakeFlag("--force");
  std::optional<std::string> fromText = args.TakeValue("--from");
  std::vector<std::string> words = args.Positionals(2, 2);
  const NodeRange range = ParseRange(args, words[1]);
  // Without --from the source is node 1.
  const int from = fromText ? static_cast<int>(args.WholeNumber(*fromText, "--from", 1, kHighestNode)) : 1;
  const std::string dir = ResolvePath(words[0]);
  const std::string source = dir + "/" + NodeConfigName(static_cast<int16_t>(from));

  struct stat sourceStat;
  std::string bytes;
  try {
    bytes = ReadConfiguration(source);
    // The stat gives WriteCopy the owner and group. Its failure is thrown as a RuntimeError so
    // that the catch below words it like a failed read.
    if (stat(source.c_str(), &sourceStat) != 0) throw RuntimeError(ErrorNumber::FileNotFound);
  } catch (const RuntimeError& error) {
    throw AdminFailure{AdminExit::Problem, "node " + std::to_string(from) + "'s configuration " + source +
                                               " cannot be copied: " + ErrorText(error) +
                                               " ('pawnshop-admin config check' tells more)"};
  }
  // Every name is looked at before one is written: all or none.
  std::vector<std::string> targets, there;
  for (int node = range.First; node <= range.Last; ++node) {
    // The source may lie inside the range and must not be opened for output over itself, nor count
    // as a file already there. With --from 1, the range 1-4 writes nodes 2, 3 and 4.
    if (node == from) continue;
    std::string path = dir + "/" + NodeConfigName(static_cast<int16_t>(node));
    struct stat st;
    // lstat looks at the name itself, not at what a link points to, so a symbolic link is refused
    // as not a plain file, and --force does not change that.
    if (lstat(path.c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode))
        throw AdminFailure{AdminExit::Problem, path + " is not a plain file: nothing was written"};
      // Collected instead of failing at the first, so that the message can name the files that
      // stand in the way together.
      there.push_back(NodeConfigName(static_cast<int16_t>(node)));
    }
    targets.push_back(path);
  }
  if (!there.empty() && !force) {
    std::string names;
    for (const std::string& name : there) names += (names.empty() ? "" : ", ") + name;
    throw AdminFailure{AdminExit::Problem, dir + " already holds " + names +
                                               ": nothing was written; --force writes over them"};
  }
  try {
    // A failure stops the loop at that file. The copies made before it stay, and each has been
    // named on the output by then.
    for (const std::string& path : targets) {
      WriteCopy(path, bytes, sourceStat);
      out << "wrote  " << path << "  (a copy of " << NodeConfigName(static_cast<int16_t>(from)) << ")\n";
    }
  } catch (const RuntimeError& error) {
    throw AdminFailure{AdminExit::Problem, "a configuration could not be written: " + ErrorText(error)};
  }
  // The count is of files written, not of the range: 1-3 copied from node 1 reports 2 nodes, and a
  // range of just the source node reports 0.
  out << targets.size() << (targets.size() == 1 ? " node" : " nodes") << " added; VARN writes the drop file INFO.<node> "
      << "of each, and the door is started with /N<node>\n";
  return AdminExit::Ok;
}

}  // namespace

const AdminCommand NodesAddCommand{
    "nodes add", "DOOR_DIR FIRST[-LAST] [--from N] [--force]",
    "Writes BRIMOX<n>.DAT for each node of a range, a copy of node 1's (or node N's).",
    "A BBS gives each connection a node number of its own, and the door needs a\n"
    "configuration for each: DOOR_DIR/BRIMOX<n>.DAT for n from FIRST to LAST (1 to 99)\n"
    "is written with the bytes of DOOR_DIR/BRIMOX1.DAT, or of BRIMOX<N>.DAT with --from N,\n"
    "which must read as the door reads it. The copies are made as the door makes its\n"
    "files (mode 0666 less the umask); run as root, they are given the source's owner\n"
    "and group. When any of them is there already nothing is written, unless --force\n"
    "(a file kept keeps its mode). Every file written is named on the output.\n\n"
    "Exit status: 0 written, 1 the source cannot be read or a file is there or cannot\n"
    "be written, 2 bad arguments.\n",
    Run};
