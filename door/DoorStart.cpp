// Door start-up: from a fresh process to a door run for one caller.
#include <filesystem>

#include "door/BoundedLines.h"
#include "door/CommandLine.h"
#include "door/ConfigurationFile.h"
#include "door/Door.h"
#include "door/FileExists.h"
#include "door/PlayerRecord.h"
#include "door/Text.h"
#include "term/CursorReport.h"

namespace {
// The banner is stored with every code raised by this offset.
constexpr int kBannerOffset = 5;
constexpr const char* kBanner[] = {
    "Gwnrt}%Ittwx",                                // 12 characters
    "Gwnrt}%ittw%kwfrj|twp%ktw%[FWS%fii2tsx%635",  // 42 characters
};

// Works on a copy, so the stored table stays as it is; each byte is lowered by the offset and cast
// back to char because the subtraction is done in int.
std::string Unscramble(std::string_view stored) {
  std::string text(stored);
  for (char& c : text) c = static_cast<char>(c - kBannerOffset);
  return text;
}
}  // namespace

Visit Door::ShowBanner() {
  for (const char* stored : kBanner) term_.Screen.LocalWrite(Unscramble(stored) + "\r\n");
  return Wait(1000);
}

Visit Door::StartDoor() {
  term_.Output.CurrentColor = ColorTriple{3, 0, 0};
  ClearLocalConsole();
  host_.Video().CursorShown = false;
  term_.Screen.Prepare();
  if (TrimRight(state_.Setup.DoorName).empty() || TrimRight(state_.Setup.DoorVersion).empty())
    return FatalEnd("DoorName or version not defined!!!, Terminating...", WriteBack::Nothing);
  if (ShowBanner() == Visit::Ended) return Visit::Ended;
  state_.StartFolder = DosCurrentDirectory();
  if (ParseCommandLine() == Visit::Ended) return Visit::Ended;
  if (ReadConfiguration(state_.Command.NodeConfigFile) == Visit::Ended) return Visit::Ended;
  if (ReadDropFile() == Visit::Ended) return Visit::Ended;
  // Only now is it known whether the sysop's console is the caller's too.
  const CallerLine kind = state_.Drop.PortNumber == 0 ? CallerLine::Local
                         : state_.Drop.UseFossil    ? CallerLine::Fossil
                                                   : CallerLine::Direct;
  host_.GetConsole().Activate(kind, kind == CallerLine::Direct ? host_.GetLine().DeviceFor(state_.Drop.PortNumber) : "");
  if (state_.Drop.PortNumber == 0) {
    if (std::string why = host_.GetConsole().WhyNoScreen(); !why.empty()) return EndWithoutTerminal(why);
  }
  if (ClaimNode() == Visit::Ended) return Visit::Ended;
  // The node's console can be watched from here on (pawnshop-admin watch).
  std::string unshared = host_.ShareConsole(state_.Command.DoorPath, state_.Command.NodeNumber);
  if (!unshared.empty() && AppendErrorLog(unshared).Flow() == Visit::Ended) return Visit::Ended;
  if (!callerRecord_.Load(state_.Drop.PlayerNumber)) return Visit::Ended;
  if (!PlayerNamesMatch(state_.Drop.DropPlayerName, callerRecord_.Record().PlayerName))
    return FatalEnd("Varn PLAYER.DAT Corrupt!!!, Terminating...", WriteBack::Nothing);
  state_.Run.RecordLoaded = true;
  statusLine_.SetCaller(callerRecord_.Record().CallerName);
  if (state_.Drop.PortNumber == 0) {
    state_.Run.LocalMode = true;
  } else if (InitPort() == Visit::Ended || DetectAnsi() == Visit::Ended) {
    return Visit::Ended;
  } else if (state_.Setup.Charset == CharsetChoice::Utf8) {
    term_.Caller.Use(Charset::Utf8);
  }
  if (term_.AnsiMode == 1) PrintInColor(0, 0, 0, "\x1b[0;40;37m", LineEnd::None);
  ClearScreen();
  if (ShowStatusLine() == Visit::Ended) return Visit::Ended;
  return RunStep(FileStep, [&] { DosChangeDirectory(state_.Command.DoorPath); }).Flow();
}

// Local mode draws on the sysop's terminal: without one the door would wait
// unseen for keys nobody can type.
Visit Door::EndWithoutTerminal(const std::string& why) {
  std::string message = "Local mode needs a terminal: " + why + "!!!, Terminating...";
  host_.TellOperator(message);
  // Nothing to beep on or show it on: the exit only logs it.
  return RecordEnd({.Kind = EndKind::Logged, .Message = std::move(message)});
}

// A second door given the same node would take over its console socket and
// rewrite its drop file: it stops before it touches either. So does a door
// that cannot take the node's lock, rather than run beside another unseen.
Visit Door::ClaimNode() {
  std::string why;
  NodeClaim claim = host_.ClaimNode(ResolvePath(state_.Command.NodeConfigFile), &why);
  if (claim == NodeClaim::Claimed) return Visit::Stay;
  std::string node = "Node " + std::to_string(state_.Command.NodeNumber);
  bool inUse = claim == NodeClaim::InUse;
  // Only a FOSSIL line is this door's own; a serial device is the first door's.
  if (state_.Drop.PortNumber != 0 && state_.Drop.UseFossil) {
    if (InitPort() == Visit::Ended) return Visit::Ended;
    PrintInColor(2, 0, 0, node + (inUse ? " is already in use" : " cannot be locked") + ", please notify the SysOp ...",
                 LineEnd::NewLine);
  }
  if (inUse) return FatalEnd(node + " is already in use by another door!!!, Terminating...", WriteBack::Nothing);
  return FatalEnd(node + " cannot be locked (" + why + ")!!!, Terminating...", WriteBack::Nothing);
}

Visit Door::ParseCommandLine() {
  Outcome<CommandLineResult> parsed =
      RunStep(ProgramStep, [&] { return ::ParseCommandLine(state_.Setup.CommandLine, state_.StartFolder); });
  if (!parsed) return Visit::Ended;
  if (parsed->Error == CommandLineError::NoDoorPath)
    return FatalEnd("Invalid Path Data on CommandLine!!!, Terminating...", WriteBack::Nothing);
  if (parsed->Error == CommandLineError::NoNode)
    return FatalEnd("Configfile NOT FOUND or INVALID CommandLine Parameter!!!, Terminating...", WriteBack::Nothing);
  state_.Command = parsed->Values;
  errorLog_.SetNode(state_.Command.NodeNumber);
  statusLine_.ShowDebugLine(state_.Command.DebugStatus);
  return Visit::Stay;
}

Visit Door::ReadConfiguration(const std::string& name) {
  auto doing = Doing("reading the node's configuration");
  Outcome<OpenLines> read = ReadBoundedLines(
      steps_, name, "Configfile NOT FOUND or INVALID CommandLine Parameter!!!, Terminating...", ConfigurationLines,
      ConfigurationMaxBytes);
  if (!read) return Visit::Ended;
  // What was read before an error counts: a short file logs beside line 2's directory.
  auto parse = [&] {
    try {
      ParseConfiguration(read->Lines, state_.Config, state_.StartFolder);
    } catch (const RuntimeError& e) {
      throw WithFileNote(e, name, read->Lines.size(), ConfigurationLines);
    }
  };
  const Visit parsed = RunStep(ProgramStep, parse).Flow();
  errorLog_.Locate(state_.Config.FrameworkDirectory);
  if (parsed == Visit::Ended) return Visit::Ended;
  // A close can fail too (EIO): a file step like the read, never an exception past the run.
  if (RunStep(FileStep, [&] { read->File.Close(); }).Flow() == Visit::Ended) return Visit::Ended;
  callerRecord_.Locate(state_.Config.GameDirectory + "PLAYER.DAT", state_.Setup.LockBoundMs);
  dropFile_.Locate(state_.Config.GameDirectory, state_.Command.NodeNumber);
  if (!FileExists(callerRecord_.Path())) {
    const std::string folder = ResolvePath(state_.Config.GameDirectory);
    std::error_code error;
    const bool there = std::filesystem::is_directory(folder, error);
    return FatalEnd("Invalid configuration file!!!, Terminating...", WriteBack::Nothing,
                    ResolvePath(name) + " line 1: the game folder " + folder +
                        (there ? " holds no PLAYER.DAT" : " is missing"));
  }
  state_.Run.ConfigLoaded = true;
  return Visit::Stay;
}

Visit Door::ReadDropFile() {
  Outcome<DropFileValues> drop = dropFile_.Read();
  if (!drop) return Visit::Ended;
  state_.Drop = *drop;
  state_.Run.DropFileRead = true;
  term_.AnsiMode = state_.Drop.AnsiMode ? 1 : 0;
  state_.Time.SetLeft(state_.Drop.TimeLeft);
  return Visit::Stay;
}

Visit Door::InitPort() {
  const DropFileValues& drop = state_.Drop;
  LineSettings& port = state_.Port;
  port = {drop.BaudRate, state_.Config.PortIrq, state_.Command.HandshakeMode};
  if (drop.OverrideBaudRate > 0) port.BaudRate = drop.OverrideBaudRate;
  if (drop.UseFossil) {
    if (port.BaudRate > 38400) port.BaudRate = 0;  // the driver keeps its own speed
    port.Irq = 0;
    port.HandshakeMode = 0;
  }
  Line& line = host_.GetLine();
  if (line.OpenPort(drop.PortNumber, port.Irq, 8, 0, port.BaudRate, port.HandshakeMode, drop.UseFossil))
    state_.Run.PortOpened = true;
  if (drop.UseFossil && port.Irq != 0x1954)
    return FatalEnd("Fossil Initialization error!!!, Terminating...", WriteBack::Nothing);
  // A serial device can be missing or refuse its settings: no visit on a dead line.
  if (!state_.Run.PortOpened)
    return FatalEnd("Serial port could not be opened!!!, Terminating...", WriteBack::Nothing, line.OpenNote());
  if (std::string note = line.OpenNote(); !note.empty() && AppendErrorLog(note).Flow() == Visit::Ended) return Visit::Ended;
  line.SetCarrierWatch(2);
  line.SetCarrierLostHandler([this] { state_.End.NoteLineLost(); });
  return Visit::Stay;
}

// The character set rides on the cursor-position request: from the start
// of the row, one character whose UTF-8 form is three bytes (the shade B0),
// then the request, then blanks over what was drawn. A UTF-8 terminal reports
// column 2 (3 where it draws the shade wide), one that draws each byte
// column 4. The character is drawn concealed and black on black, so that no
// terminal shows it, whatever it makes of the bytes (a host translating
// them as CP437 draws three glyphs); the colours are reset before the
// request, so that a terminal that never answers sees no more sequences
// after it than before. A plain-text caller gets the request alone.
Visit Door::DetectAnsi() {
  Line& line = host_.GetLine();
  const bool askCharset = state_.Setup.Charset == CharsetChoice::Auto && term_.AnsiMode == 1;
  if (askCharset) line.WriteText("\x1b[0;8;30;40m\r\xe2\x96\x91\x1b[0m");
  line.WriteText("\x1b[6n");  // asks the caller's terminal for the cursor position
  if (askCharset) line.WriteText("\r   \r");
  std::string answer;
  for (int tries = 1;; ++tries) {
    if (Wait(1000) == Visit::Ended) return Visit::Ended;
    answer += term_.Input.DrainInput();
    if (tries == 3) {
      host_.GetConsole().Tone(3000, 495);  // 9 timer ticks
      if (Wait(495) == Visit::Ended) return Visit::Ended;
      term_.AnsiMode = 0;
      return Visit::Stay;
    }
    if (answer.find('\x1b') != std::string::npos) {
      line.WriteText("\x1b[1;24r");  // scrolling region rows 1 to 24
      line.WriteText("\x1b[?6h");    // origin mode
      state_.Run.TerminalSetUp = true;
      if (askCharset) {
        const int column = ReportedColumn(answer);
        term_.Caller.Use(column == 2 || column == 3 ? Charset::Utf8 : Charset::Cp437);
      }
      return Visit::Stay;
    }
  }
}
