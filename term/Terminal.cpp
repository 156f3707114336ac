// Wiring of the terminal: the local screen reports the cursor to the caller
// and rings the console's bell through us.
#include "term/Terminal.h"

Terminal::Terminal(Platform& platform, KeyWaitClient& client)
    : platform_(platform),
      Screen(platform.Video(), *this),
      Caller(platform.GetLine()),
      Output(Screen, Caller, AnsiMode),
      Input(platform, Caller, Output, Screen, client) {}

void Terminal::SendToCaller(std::string_view bytes) { Caller.WriteText(bytes); }

// The program waits for the tone's length, as it did with the speaker.
void Terminal::Tone(int hertz, int milliseconds) {
  platform_.GetConsole().Tone(hertz, milliseconds);
  platform_.Sleep(milliseconds);
}
