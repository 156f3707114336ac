// Door start-up: from a fresh process to a door run for one caller.
#include "door/CommandLine.h"
#include "door/ConfigurationFile.h"
#include "door/Door.h"
#include "door/PlayerRecord.h"
#include "door/Text.h"

namespace {
// The banner is stored with every code raised by this offset.
constexpr int kBannerOffset = 5;
constexpr const char* kBanner[] = {
    "Gwnrt}%Ittwx",                                // 12 characters
    "Gwnrt}%ittw%kwfrj|twp%ktw%[FWS%fii2tsx%635",  // 42 characters
};

std::string Unscramble(std::string_view stored) {
  std::string text(stored);
  for (char& c : text) c = static_cast<char>(c - kBannerOffset);
  return text;
}
}  // namespace

void Door::ShowBanner() {
  for (const char* stored : kBanner) Term.Screen.LocalWrite(Unscramble(stored) + "\r\n");
  Wait(1000);
}

void Door::StartDoor() {
  Term.Output.CurrentColor = ColorTriple{3, 0, 0};
  ClearLocalConsole();
  Host.Video().CursorShown = false;
  Term.Screen.Prepare();
  if (TrimRight(State.DoorName).empty() || TrimRight(State.DoorVersion).empty())
    FatalExit("DoorName or version not defined!!!, Terminating...", 0);
  ShowBanner();
  ParseCommandLine();
  ReadConfiguration(State.NodeConfigFile);
  ReadDropFile();
  // Only now is it known whether the sysop's console is the caller's too.
  Host.GetConsole().Activate(State.PortNumber == 0);
  State.PlayerFilePath = State.GameDirectory + "PLAYER.DAT";
  LoadPlayerRecord();
  if (!PlayerNamesMatch(State.DropPlayerName, State.Player.PlayerName))
    FatalExit("Varn PLAYER.DAT Corrupt!!!, Terminating...", 0);
  State.RecordLoaded = true;
  State.StatusText = PadText(State.Player.CallerName, 50);
  if (State.PortNumber == 0) {
    State.LocalMode = 1;
  } else {
    InitPort();
    DetectAnsi();
  }
  if (Term.AnsiMode == 1) PrintInColor(0, 0, 0, "\x1b[0;40;37m", 0);
  ClearScreen();
  WithRetry([&] { ShowStatusLine(); });
  WithRetry([&] { DosChangeDirectory(State.DoorPath); });
}

void Door::ParseCommandLine() {
  CommandLineResult parsed;
  WithRetry([&] { parsed = ::ParseCommandLine(State.CommandLine); });
  if (parsed.Error == CommandLineError::NoDoorPath)
    FatalExit("Invalid Path Data on CommandLine!!!, Terminating...", 0);
  if (parsed.Error == CommandLineError::NoNode)
    FatalExit("Configfile NOT FOUND or INVALID CommandLine Parameter!!!, Terminating...", 0);
  State.DoorPath = parsed.Values.DoorPath;
  State.NodeNumber = parsed.Values.NodeNumber;
  State.HandshakeMode = parsed.Values.HandshakeMode;
  State.DebugStatus = parsed.Values.DebugStatus;
  State.NodeConfigFile = parsed.Values.NodeConfigFile;
}

void Door::ReadConfiguration(const std::string& name) {
  if (!FileExists(name))
    FatalExit("Configfile NOT FOUND or INVALID CommandLine Parameter!!!, Terminating...", 0);
  DosFile file = OpenWithRetry(name, OpenMode::Input);
  WithRetry([&] {
    ConfigurationValues v;
    // What was read before an error counts: a short file logs beside line 2's directory.
    auto take = [&] {
      State.GameDirectory = v.GameDirectory;
      State.FrameworkDirectory = v.FrameworkDirectory;
      State.PortIrq = v.PortIrq;
    };
    try {
      ParseConfiguration(ReadTextLines(file, ConfigurationLines), v);
    } catch (const RuntimeError&) {
      take();
      throw;
    }
    take();
  });
  file.Close();
  if (!FileExists(State.GameDirectory + "PLAYER.DAT"))
    FatalExit("Invalid configuration file!!!, Terminating...", 0);
  State.ConfigLoaded = 1;
}

void Door::InitPort() {
  if (State.OverrideBaudRate > 0) State.BaudRate = State.OverrideBaudRate;
  if (State.UseFossil == 1) {
    if (State.BaudRate > 38400) State.BaudRate = 0;  // the driver keeps its own speed
    State.PortIrq = 0;
    State.HandshakeMode = 0;
  }
  Line& line = Host.GetLine();
  int16_t irqOrStatus = State.PortIrq;
  if (line.OpenPort(State.PortNumber, irqOrStatus, 8, 0, State.BaudRate, State.HandshakeMode,
                    State.UseFossil == 1))
    State.PortOpened = 1;
  State.PortIrq = irqOrStatus;
  if (State.UseFossil == 1 && State.PortIrq != 0x1954)
    FatalExit("Fossil Initialization error!!!, Terminating...", 0);
  // A serial device can be missing or refuse its settings: no visit on a dead line.
  if (State.PortOpened != 1) FatalExit("Serial port could not be opened!!!, Terminating...", 0);
  line.SetCarrierWatch(2);
  line.SetCarrierLostHandler([this] {
    if (!State.Exiting) CarrierLostHandler();
  });
}

void Door::DetectAnsi() {
  Line& line = Host.GetLine();
  line.WriteText("\x1b[6n");  // asks the caller's terminal for the cursor position
  std::string answer;
  for (int tries = 1;; ++tries) {
    Wait(1000);
    answer += Term.Input.DrainInput();
    if (tries == 3) {
      Host.GetConsole().Tone(3000, 495);  // 9 timer ticks
      Wait(495);
      Term.AnsiMode = 0;
      return;
    }
    if (answer.find('\x1b') != std::string::npos) {
      line.WriteText("\x1b[1;24r");  // scrolling region rows 1 to 24
      line.WriteText("\x1b[?6h");    // origin mode
      return;
    }
  }
}
