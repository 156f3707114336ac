// The node's console socket, in-process: what watchers and status requests
// get, the keys they send, who is let in, and clients that break the rules.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "TempDir.h"
#include "platform/ConsoleShare.h"
#include "platform/LocalSocket.h"

namespace {

using namespace std::chrono;

// The payload of an Attach or Status request: the version as one raw byte, not as a digit.
std::string Version() { return std::string(1, static_cast<char>(ShareProtocol::Version)); }

// The door's side, driven as its waits drive it.
struct Door {
  // The order of these members counts: share is built from video, and being last it is destroyed
  // first, while the folder still exists.
  TempDir dir;
  VideoMemory video;
  ConsoleShare share{video};

  Door() {
    // Neighbouring cells differ and the attribute is the row number, so a row sent to the wrong
    // place shows up in SameScreen. Row 1, column 1 is 'C' with attribute 1.
    for (int row = 1; row <= VideoMemory::Rows; ++row)
      for (int column = 1; column <= VideoMemory::Columns; ++column)
        video.Put(row, column, static_cast<uint8_t>('A' + (row + column) % 26), static_cast<uint8_t>(row));
    video.CursorRow = 3;
    video.CursorColumn = 7;
  }
  // One wait of the door: poll for up to `ms`, then serve.
  void Pump(int ms = 10) {
    pollfd fds[ConsoleShare::MaxPollFds];
    int n = share.PollFds(fds, ConsoleShare::MaxPollFds);
    int ready = poll(fds, static_cast<nfds_t>(n), ms);
    // Service is called even when poll times out or fails, with a count of 0, so the share gets
    // its turn at every wait.
    share.Service(fds, ready > 0 ? n : 0);
  }
  template <typename Done>
  bool PumpUntil(Done done, milliseconds limit = seconds(10)) {
    auto end = steady_clock::now() + limit;
    // The condition is tested before each pump and may run many times. Conditions here often read
    // messages or take keys as they go, so they must gather results outside themselves rather than
    // expect everything in one call.
    while (!done()) {
      if (steady_clock::now() > end) return false;
      Pump();
    }
    return true;
  }
};

// A client of the socket; reads on its own, so the door is never waited for.
struct Client {
  int fd = -1;
  ShareMessageReader reader{ShareProtocol::MaxDoorPayload};
  bool closed = false;

  // The door must already be open as node 1. Nobody has to accept yet: the connection waits in the
  // listening socket's queue until the door is pumped.
  explicit Client(const Door& door) { fd = ConnectInFolder(door.dir.path.string(), ConsoleSocketName(1)); }
  ~Client() {
    if (fd >= 0) close(fd);
  }
  void SendRaw(std::string_view bytes) const {
    // MSG_NOSIGNAL turns writing to a closed door into an error; without it SIGPIPE would end the
    // whole test program. A failed assertion returns only from this function, and the calling test
    // goes on.
    ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  void Send(char type, std::string_view payload) const { SendRaw(EncodeShareMessage(type, payload)); }
  // Everything the door sent so far, read without blocking.
  void Drain() {
    char buffer[8192];
    for (;;) {
      // Door and client share one thread, so a blocking read would wait for a door that cannot
      // run. A result of 0 means the door closed, a negative one usually that nothing more is
      // there for now.
      ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n == 0) closed = true;
      if (n <= 0) return;
      reader.Feed(std::string_view(buffer, static_cast<size_t>(n)));
    }
  }
  // Hands out each message once, and a message cut short stays in the reader for the next call. A
  // test that calls this on a Watcher therefore keeps those messages from Take.
  std::vector<ShareMessage> Messages() {
    Drain();
    std::vector<ShareMessage> all;
    ShareMessage m;
    while (reader.Next(m) == ShareMessageReader::Result::Message) all.push_back(m);
    return all;
  }
};

// A watcher keeping its own copy of the screen from what the door sends.
struct Watcher : Client {
  VideoMemory seen;
  int updates = 0;
  std::string ended;
  std::vector<std::string> words;  // what the door said of a chat, in order
  explicit Watcher(Door& door) : Client(door) {
    Send(ShareProtocol::Attach, Version());
    // Returns once the first whole screen has arrived, so a new Watcher has updates at 1 and a
    // filled copy in seen.
    EXPECT_TRUE(door.PumpUntil([&] { return Take() > 0; })) << "no whole screen";
  }
  int Take() {
    int before = updates;
    for (const ShareMessage& m : Messages()) {
      if (m.Type == ShareProtocol::Row) {
        EXPECT_TRUE(ApplyRow(m.Payload, seen));
      }
      // The cursor message follows the rows of an update, so counting there means the rows are
      // already in seen when the number goes up.
      if (m.Type == ShareProtocol::Cursor && ApplyCursor(m.Payload, seen)) ++updates;
      if (m.Type == ShareProtocol::End) ended = m.Payload;
      if (m.Type == ShareProtocol::Word) words.push_back(m.Payload);
    }
    return updates - before;
  }
};

bool SameScreen(const VideoMemory& a, const VideoMemory& b) {
  return a.Bytes == b.Bytes && a.CursorShown == b.CursorShown && a.CursorRow == b.CursorRow &&
         a.CursorColumn == b.CursorColumn;
}

class ConsoleShareTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(door.share.Open(door.dir.path.string(), 1)); }
  Door door;
};

TEST_F(ConsoleShareTest, TheSocketIsTheDoorsOwnAndGoesAtTheEnd) {
  struct stat st;
  ASSERT_EQ(stat(door.share.SocketPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(door.share.SocketPath(), door.dir / "pawnshop-node1.sock");
  door.share.Close();
  EXPECT_NE(stat(door.share.SocketPath().c_str(), &st), 0) << "socket left behind";
  // The folder must be empty, so anything else the share made beside its socket would be noticed
  // as well.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(door.dir.path), {}), 0);
}

TEST_F(ConsoleShareTest, WatchersGetTheWholeScreenThenOnlyWhatChanged) {
  Watcher first(door), second(door);
  EXPECT_TRUE(SameScreen(first.seen, door.video));
  EXPECT_TRUE(SameScreen(second.seen, door.video));
  EXPECT_EQ(door.share.Watchers(), 2);

  door.video.Put(25, 70, '9', 0x1F);
  door.video.Put(4, 1, 0xDB, 0x8C);  // a PC block, blinking bright red
  door.video.CursorShown = true;
  door.video.CursorRow = 4;
  door.share.Publish();
  ASSERT_TRUE(door.PumpUntil([&] {
    first.Take();
    second.Take();
    // The first update was the whole screen on attaching; this publish makes the second.
    return first.updates == 2 && second.updates == 2;
  }));
  EXPECT_TRUE(SameScreen(first.seen, door.video));
  EXPECT_TRUE(SameScreen(second.seen, door.video));

  // Only the two changed rows travel; a refresh that changed nothing sends nothing.
  door.video.Put(10, 10, 'x', 7);
  door.share.Publish();
  door.share.Publish();
  door.Pump();
  // One changed row and the cursor are all that two publishes may send. Reading the raw messages,
  // not through Take, lets the test count them.
  std::vector<ShareMessage> sent = first.Messages();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].Type, ShareProtocol::Row);
  EXPECT_EQ(sent[0].Payload[0], 10);
  EXPECT_EQ(sent[1].Type, ShareProtocol::Cursor);
}

TEST_F(ConsoleShareTest, AWatcherWhoComesLaterSeesTheScreenAsItIsThen) {
  door.video.Put(1, 1, '#', 0x4E);
  door.share.Publish();  // nobody watching yet
  // The earlier publish had nobody to go to, so the change must reach the newcomer in its first
  // whole screen.
  Watcher late(door);
  EXPECT_TRUE(SameScreen(late.seen, door.video));
}

TEST_F(ConsoleShareTest, KeysOfWatchersAreLocalKeysInTheirOrder) {
  Watcher watcher(door);
  watcher.Send(ShareProtocol::Key, std::string("\0;", 2));  // F1
  watcher.Send(ShareProtocol::Key, "l");
  // Half a message now, the rest at the next wait: still one key.
  std::string f3 = EncodeShareMessage(ShareProtocol::Key, std::string("\0=", 2));
  watcher.SendRaw(f3.substr(0, 2));
  ASSERT_TRUE(door.PumpUntil([&] { return door.share.HasKey(); }));
  // Pumps with only the first part of F3 on the socket. The door has to keep the piece and the
  // client; the watcher count at the end checks that it was not dropped.
  door.Pump(50);
  watcher.SendRaw(f3.substr(2));
  // Gathered over several waits, since the keys may not all arrive at once and TakeKey removes
  // what it returns.
  std::vector<std::string> keys;
  ASSERT_TRUE(door.PumpUntil([&] {
    std::string key;
    while (door.share.TakeKey(key)) keys.push_back(key);
    return keys.size() >= 3;
  }));
  EXPECT_EQ(keys, (std::vector<std::string>{std::string("\0;", 2), "l", std::string("\0=", 2)}));
  EXPECT_EQ(door.share.Watchers(), 1);
}

// One watcher chats at a time; its keys are the chat's, the others' stay
// the local keyboard's, and each is told what goes on.
TEST_F(ConsoleShareTest, OneWatcherAtATimeChatsWithTheCaller) {
  Watcher a(door), b(door);
  const std::string chatting = "chatting with the caller: Enter sends a line, Esc ends the chat";
  const std::string other = "another watcher is chatting with the caller";
  // Reads new messages first, so the word is the latest. "(none)" means no word was ever received,
  // which is different from an empty word: that one takes back what was said before.
  auto lastWord = [&](Watcher& w) {
    w.Take();
    return w.words.empty() ? std::string("(none)") : w.words.back();
  };
  a.Send(ShareProtocol::Chat, "");
  ASSERT_TRUE(door.PumpUntil([&] { return door.share.ChatWanted(); }));
  EXPECT_TRUE(door.PumpUntil([&] { return lastWord(a) == chatting && lastWord(b) == other; }));

  a.Send(ShareProtocol::Key, "h");
  b.Send(ShareProtocol::Key, "x");
  b.Send(ShareProtocol::Chat, "");
  // Looks without taking, so that the checks below can show which queue each key went to.
  ASSERT_TRUE(door.PumpUntil([&] { return door.share.HasChatKey() && door.share.HasKey(); }));
  std::string key;
  EXPECT_TRUE(door.share.TakeChatKey(key));
  EXPECT_EQ(key, "h");
  EXPECT_FALSE(door.share.TakeChatKey(key));
  EXPECT_TRUE(door.share.TakeKey(key));
  EXPECT_EQ(key, "x");
  EXPECT_TRUE(door.PumpUntil([&] { return lastWord(b) == other + ": one chat at a time"; }));
  // The request of b was turned down without disturbing the chat of a.
  EXPECT_TRUE(door.share.ChatWanted());

  // The same request ends it; everyone's word is then taken back.
  a.Send(ShareProtocol::Chat, "");
  ASSERT_TRUE(door.PumpUntil([&] { return !door.share.ChatWanted(); }));
  EXPECT_TRUE(door.PumpUntil([&] { return lastWord(a).empty() && lastWord(b).empty(); }));

  // A chatting watcher that goes ends its chat.
  {
    // The inner block is the point: at its closing brace the destructor closes the socket, and
    // that is how this watcher leaves.
    Watcher gone(door);
    gone.Send(ShareProtocol::Chat, "");
    ASSERT_TRUE(door.PumpUntil([&] { return door.share.ChatWanted(); }));
    // Never taken, so that one chat key is still queued when the watcher goes.
    gone.Send(ShareProtocol::Key, "z");
    ASSERT_TRUE(door.PumpUntil([&] { return door.share.HasChatKey(); }));
  }
  ASSERT_TRUE(door.PumpUntil([&] { return !door.share.ChatWanted(); }));
  EXPECT_FALSE(door.share.HasChatKey()) << "a gone watcher's keys stayed";
  EXPECT_TRUE(door.PumpUntil([&] { return lastWord(b).empty(); }));

  // The door refuses: the asker is told why.
  b.Send(ShareProtocol::Chat, "");
  ASSERT_TRUE(door.PumpUntil([&] { return door.share.ChatWanted(); }));
  // The refusal ends the request at once inside the share, but b hears the reason only after the
  // door has been pumped.
  door.share.RefuseChat("no chat here");
  EXPECT_FALSE(door.share.ChatWanted());
  EXPECT_TRUE(door.PumpUntil([&] { return lastWord(b) == "no chat here"; }));
}

TEST_F(ConsoleShareTest, AStatusRequestIsAnsweredAndClosed) {
  door.share.Describe("`!Razor`2 the Sharp", 42);
  Client asker(door);
  asker.Send(ShareProtocol::Status, Version());
  std::vector<ShareMessage> got;
  ASSERT_TRUE(door.PumpUntil([&] {
    for (auto& m : asker.Messages()) got.push_back(m);
    // closed is set only after recv has returned everything sent before the close, so the count of
    // messages below is complete.
    return asker.closed;
  }));
  ASSERT_EQ(got.size(), 1u);
  NodeStatusInfo info;
  ASSERT_EQ(got[0].Type, ShareProtocol::NodeStatus);
  ASSERT_TRUE(DecodeNodeStatus(got[0].Payload, info));
  EXPECT_EQ(info.Node, 1);
  EXPECT_EQ(info.MinutesLeft, 42);
  EXPECT_EQ(info.Caller, "`!Razor`2 the Sharp");
  // Five seconds of leeway, as the door was opened a little earlier than this check.
  EXPECT_LE(std::abs(info.Started - time(nullptr)), 5);
  EXPECT_EQ(door.share.Clients(), 0);
}

TEST_F(ConsoleShareTest, AnotherVersionIsToldWhichOneTheDoorSpeaks) {
  Client old(door);
  // A version byte of 7, where the door speaks 1. The answer has to name the door's version and be
  // the only message before the close.
  old.Send(ShareProtocol::Attach, std::string(1, '\x07'));
  std::vector<ShareMessage> got;
  ASSERT_TRUE(door.PumpUntil([&] {
    for (auto& m : old.Messages()) got.push_back(m);
    return old.closed;
  }));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Type, ShareProtocol::Refused);
  EXPECT_NE(got[0].Payload.find("version 1"), std::string::npos) << got[0].Payload;
}

// Each of these ends with the client dropped and the door serving the next one.
TEST_F(ConsoleShareTest, ClientsThatBreakTheRulesAreDropped) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::string attach = EncodeShareMessage(ShareProtocol::Attach, Version());
  // Cases that begin with attach are let in first, so it is the key after it that breaks a rule.
  // The others fail on their very first message.
  const Case cases[] = {
      {"garbage", "\xff\x13\x37garbage that is no message at all"},
      {"a length past the limit", std::string("K\x7f\xff", 3)},
      {"an unknown type", EncodeShareMessage('Z', "")},
      {"a key before attaching", EncodeShareMessage(ShareProtocol::Key, "x")},
      {"a key of three bytes", attach + EncodeShareMessage(ShareProtocol::Key, "abc")},
      {"an extended key without its 0", attach + EncodeShareMessage(ShareProtocol::Key, "a;")},
      {"a flood of keys", attach + [] {
         // Three times the bytes allowed in a second, written in one go.
         std::string keys;
         while (keys.size() < 3 * ConsoleShare::MaxBytesPerSecond) keys += EncodeShareMessage('K', "x");
         return keys;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Client bad(door);
    // Waits until the door has accepted this client. The count can be exactly 1 because each turn
    // ends by checking that it is back to 0.
    ASSERT_TRUE(door.PumpUntil([&] { return door.share.Clients() == 1; }));
    bad.SendRaw(c.bytes);
    EXPECT_TRUE(door.PumpUntil([&] {
      bad.Drain();
      return bad.closed;
    }));
    EXPECT_EQ(door.share.Clients(), 0);
    std::string key;
    // Empties the queue, as the flood may have left keys that were accepted before the client was
    // dropped.
    while (door.share.TakeKey(key)) {
    }
  }
  Watcher good(door);
  EXPECT_TRUE(SameScreen(good.seen, door.video));
}

TEST_F(ConsoleShareTest, TheQueueOfKeysIsBounded) {
  Watcher watcher(door);
  std::string keys;
  for (int i = 0; i < 100; ++i) keys += EncodeShareMessage(ShareProtocol::Key, "k");
  watcher.SendRaw(keys);
  // The condition is never true, so this simply serves the door for 300 ms. Nobody takes a key
  // meanwhile, which lets the queue fill up to its limit, and the result is of no interest.
  door.PumpUntil([&] { return false; }, milliseconds(300));
  int taken = 0;
  std::string key;
  while (door.share.TakeKey(key)) ++taken;
  EXPECT_EQ(taken, static_cast<int>(ConsoleShare::MaxQueuedKeys));
}

TEST_F(ConsoleShareTest, AWatcherThatNeverReadsIsDroppedAndNeverHoldsTheDoor) {
  Watcher slow(door);
  Watcher keen(door);
  // Every row changes at each refresh: 4 KiB per refresh for each watcher.
  int refreshes = 0;
  // Ends when a watcher has been dropped; the 10000 refreshes only keep a door that drops nobody
  // from looping for ever.
  while (door.share.Watchers() == 2 && refreshes < 10000) {
    // The cast wraps after 255, yet the value still differs from that of the refresh before, so
    // each row counts as changed every time.
    for (int row = 1; row <= VideoMemory::Rows; ++row) door.video.Put(row, 1, static_cast<uint8_t>(refreshes), 7);
    door.share.Publish();
    door.Pump(0);
    // Only keen reads. What is sent to slow piles up unread from its first screen on.
    keen.Take();
    ++refreshes;
  }
  EXPECT_EQ(door.share.Watchers(), 1) << "after " << refreshes << " refreshes";
  // One more wait and read fetch whatever was still on its way to keen before the screens are
  // compared.
  door.Pump();
  keen.Take();
  EXPECT_TRUE(SameScreen(keen.seen, door.video));
}

TEST_F(ConsoleShareTest, AClientThatAsksNothingIsLetGo) {
  Client silent(door);
  ASSERT_TRUE(door.PumpUntil([&] { return door.share.Clients() == 1; }));
  // The client sends nothing, so only a time limit within the share can remove it. The wait allows
  // 15 seconds in place of the usual 10.
  EXPECT_TRUE(door.PumpUntil([&] { return door.share.Clients() == 0; }, seconds(15)));
}

TEST_F(ConsoleShareTest, TheEndIsToldToEveryWatcher) {
  Watcher a(door), b(door);
  door.share.Close();
  for (Watcher* w : {&a, &b}) {
    // No pump is needed after Close: bytes already sent can still be read once the other end is
    // closed, and the same read then finds the end.
    w->Take();
    EXPECT_EQ(w->ended, "node 1 has ended: the door has closed");
    EXPECT_TRUE(w->closed);
  }
}

TEST(ConsoleShareSocket, ASocketLeftByAKilledDoorIsReplaced) {
  TempDir dir;
  // What a killed door leaves: a socket file nobody listens on.
  int stale = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = dir / ConsoleSocketName(1);
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Closing a bound socket does not remove its file; the name stays until it is unlinked.
  close(stale);
  int refused = ConnectInFolder(dir.path.string(), ConsoleSocketName(1));
  EXPECT_EQ(refused, -1);
  // Refused rather than not found: the file is there, but nobody listens behind it.
  EXPECT_EQ(errno, ECONNREFUSED);

  Door door;
  // Opened in dir, where the stale file is, and not in the Door's own folder. As door is declared
  // after dir, it also goes before that folder does.
  ASSERT_TRUE(door.share.Open(dir.path.string(), 1));
  int fd = ConnectInFolder(dir.path.string(), ConsoleSocketName(1));
  EXPECT_GE(fd, 0);
  if (fd >= 0) close(fd);
}

// Made where only the door's user may enter, then moved in: nothing is ever
// created in the door's folder that someone else could swap before the move.
TEST(ConsoleShareSocket, TheSocketComesIntoTheFolderOnlyByItsMove) {
  TempDir dir;
  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // The watch has to be in place before Open, or the events of making the socket would be missed.
  // The non-blocking descriptor lets the reading loop below end when no events are left.
  ASSERT_GE(inotify_add_watch(watch, dir.path.c_str(), IN_CREATE | IN_MOVED_TO), 0);
  VideoMemory video;
  ConsoleShare share(video);
  ASSERT_TRUE(share.Open(dir.path.string(), 1));
  std::vector<std::string> created, movedIn;
  // The buffer is read as inotify_event structures, so it needs their alignment.
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      std::string name = event->len > 0 ? event->name : "";
      // Making a folder is allowed, since the socket is first made inside a private one. Any other
      // entry created directly in the door's folder counts against it.
      if ((event->mask & IN_CREATE) && !(event->mask & IN_ISDIR)) created.push_back(name);
      if (event->mask & IN_MOVED_TO) movedIn.push_back(name);
      // Events vary in size: the name follows the structure and takes len bytes, padding included,
      // or none when len is 0.
      at += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  EXPECT_EQ(created, std::vector<std::string>{});
  EXPECT_EQ(movedIn, std::vector<std::string>{ConsoleSocketName(1)});
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1) << "the private folder stayed";
}

// Nothing can be offered where a folder holds the socket's name: the door
// runs on without it, and says why for the log.
TEST(ConsoleShareSocket, AFolderAtTheSocketsPathIsSaid) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / ConsoleSocketName(1)).c_str(), 0700), 0);
  VideoMemory video;
  ConsoleShare share(video);
  EXPECT_FALSE(share.Open(dir.path.string(), 1));
  EXPECT_EQ(share.Problem(), dir / ConsoleSocketName(1) +
                                 " is a folder: the console cannot be watched (pawnshop-admin watch, nodes) on this node");
  // The folder must still be there: failing to open may not clear away something that is not a
  // socket.
  EXPECT_TRUE(std::filesystem::is_directory(dir / ConsoleSocketName(1)));
}

TEST(ConsoleShareSocket, ANewerDoorsSocketIsNotRemovedByTheOlder) {
  TempDir dir;
  VideoMemory video;
  ConsoleShare older(video), newer(video);
  ASSERT_TRUE(older.Open(dir.path.string(), 1));
  ASSERT_TRUE(newer.Open(dir.path.string(), 1));
  // The path now leads to the newer door's socket, though the name is the same. Close has to
  // notice that the file is no longer its own; removing it by name alone would cut off the newer
  // door.
  older.Close();
  int fd = ConnectInFolder(dir.path.string(), ConsoleSocketName(1));
  EXPECT_GE(fd, 0) << "the newer door's socket went";
  if (fd >= 0) close(fd);
}

TEST(ConsoleShareSocket, AFolderPathLongerThanASocketAddressStillWorks) {
  TempDir dir;
  std::string deep = dir.path.string();
  // Each turn adds 26 characters and makes one level, as mkdir does not create missing parents.
  // The result is well beyond the 108 bytes that a socket address holds on Linux.
  while (deep.size() < 200) {
    deep += "/a-rather-long-folder-name";
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  }
  VideoMemory video;
  ConsoleShare share(video);
  ASSERT_TRUE(share.Open(deep, 3));
  int fd = ConnectInFolder(deep, ConsoleSocketName(3));
  EXPECT_GE(fd, 0);
  if (fd >= 0) close(fd);
}

// Mode 0600 keeps other users out; the door's check of the peer's user is
// the second lock, seen here with the mode opened up.
TEST(ConsoleShareSocket, AnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  Door door;
  // Lets other users into the folder, so that the exit code 20 below comes from the socket's own
  // mode and not from a closed folder.
  chmod(door.dir.path.c_str(), 0755);
  ASSERT_TRUE(door.share.Open(door.dir.path.string(), 1));
  // Connects from a child process and reports by exit code: 10 the user could not be changed, 20
  // connecting was denied, 11 it failed otherwise, 22 no message came, 23 the answer was wrong, 30
  // one refusal and nothing more. The result is -1 if the child did not exit normally.
  auto attemptAsNobody = [&]() {
    pid_t child = fork();
    if (child == 0) {
      // Groups go first and the user last, because after setuid the process no longer has the
      // right to change its groups. The child leaves by _exit, which skips the cleanup that
      // belongs to the parent, such as that of test objects.
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
      int fd = ConnectInFolder(door.dir.path.string(), ConsoleSocketName(1));
      if (fd < 0) _exit(errno == EACCES ? 20 : 11);
      std::string attach = EncodeShareMessage(ShareProtocol::Attach, Version());
      // The door may have refused and closed before this arrives.
      [[maybe_unused]] ssize_t sent = send(fd, attach.data(), attach.size(), MSG_NOSIGNAL);
      ShareMessageReader reader(ShareProtocol::MaxDoorPayload);
      char buffer[4096];
      ssize_t n;
      while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) reader.Feed(std::string_view(buffer, n));
      ShareMessage m;
      if (reader.Next(m) != ShareMessageReader::Result::Message) _exit(22);
      // The second Next must find nothing, so a refusal followed by screen contents would give 23.
      _exit(m.Type == ShareProtocol::Refused && reader.Next(m) != ShareMessageReader::Result::Message ? 30 : 23);
    }
    int status = -1;
    // WNOHANG keeps the door served while the child runs. A blocking wait would hang, as the child
    // reads until the door closes the connection.
    door.PumpUntil([&] { return waitpid(child, &status, WNOHANG) == child; });
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(attemptAsNobody(), 20) << "mode 0600 let another user connect";
  // With the mode out of the way the connection succeeds, and only the check of the peer's user is
  // left to turn it down.
  ASSERT_EQ(chmod(door.share.SocketPath().c_str(), 0666), 0);
  EXPECT_EQ(attemptAsNobody(), 30) << "the door served another user";
  EXPECT_EQ(door.share.Watchers(), 0);
}

}  // namespace
