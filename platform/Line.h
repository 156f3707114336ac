#pragma once
// The serial-port kit: the caller's line, through seven operations.
// On Linux the "FOSSIL" driver is the process's standard input and output as
// the BBS hands them over; the direct driver is a serial device via termios.
#include <cstdint>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class Line {
 public:
  virtual ~Line() = default;

  // irqOrStatus is in/out: the IRQ for the direct driver in, the FOSSIL
  // driver's answer (0x1954 when usable) out in FOSSIL mode.
  // Returns false when a direct device could not be opened or set up.
  virtual bool OpenPort(int port, int16_t& irqOrStatus, int dataBits, int parity,
                        int32_t baudRate, int16_t flowControl, bool fossil) = 0;
  // Mode 2: CharWaiting and WriteText raise the carrier-lost event.
  virtual void SetCarrierWatch(int mode) = 0;
  virtual int CharWaiting() = 0;
  virtual uint8_t ReadChar() = 0;
  // May buffer; bytes and their order are kept. Flush() pushes them out.
  virtual void WriteText(std::string_view bytes) = 0;
  virtual void SetDtr(bool on) = 0;
  virtual void ClosePort() = 0;

  // Not one of the seven: output must be on the line before every wait.
  virtual void Flush() = 0;
  // Descriptor to poll for received bytes, -1 when no port is open.
  virtual int ReadFd() const = 0;
  // Runs once, after the operation that found the carrier gone returns.
  virtual void SetCarrierLostHandler(std::function<void()> handler) = 0;
  virtual bool IsOpen() const = 0;
  // How often a wait must wake to look at the line, so that a lost carrier
  // is noticed; 0 when a hang-up wakes a poll on ReadFd() by itself.
  virtual int CarrierLookMs() const { return 0; }
  // The serial device the direct driver opens for a port; "" for none.
  virtual std::string DeviceFor(int) const { return {}; }
  // What the last OpenPort has to say for the log: why a device could not
  // be opened, or a setting it did not understand; "" for nothing.
  virtual std::string OpenNote() const { return {}; }
  // What has come and not been read yet, up to `limit` bytes: type-ahead to
  // drop, or an answer to collect. Short of `limit` only when a look found
  // the line empty (or lost): until the next wait, nothing more is there.
  virtual std::string TakeWaiting(size_t limit) {
    std::string text;
    while (text.size() < limit && CharWaiting() != 0) text += static_cast<char>(ReadChar());
    return text;
  }
};
