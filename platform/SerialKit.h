#pragma once
// The serial-port kit on Linux. "FOSSIL" mode: the line is already open and
// belongs to the host, as a BBS hands a native door a pty, a pipe or a
// socket on standard input and output (a TCP socket speaks telnet). Direct
// mode: a serial device driven through termios. Output is buffered and leaves in as few write(2) calls
// as possible; carrier loss is noticed by the seven operations and raised
// once, after the operation that found it has done its work.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/Line.h"
#include "platform/TelnetChoice.h"
#include "platform/TelnetFilter.h"

class SerialKit : public Line {
 public:
  static constexpr int16_t FossilReady = 0x1954;
  // Output buffered beyond this is written at once.
  static constexpr size_t FlushThreshold = 16 * 1024;
  // A line that takes no byte for this long is taken as lost.
  static constexpr int StallLimitMs = 30000;
  // Names the serial device of a direct port (a USB adapter, say), whatever
  // its number; unset, ports 1-4 are ttyS0-3.
  static constexpr const char* SerialDeviceVariable = "PAWNSHOP_SERIAL_DEVICE";

  // inFd/outFd: the host's line in FOSSIL mode. terminationRequested: asked
  // in carrier watch mode; a termination signal counts as a lost carrier.
  explicit SerialKit(int inFd = 0, int outFd = 1, std::function<bool()> terminationRequested = {});
  ~SerialKit() override;
  SerialKit(const SerialKit&) = delete;
  SerialKit& operator=(const SerialKit&) = delete;

  bool OpenPort(int port, int16_t& irqOrStatus, int dataBits, int parity, int32_t baudRate,
                int16_t flowControl, bool fossil) override;
  void SetCarrierWatch(int mode) override { watch_ = mode; }
  int CharWaiting() override;
  uint8_t ReadChar() override;
  void WriteText(std::string_view bytes) override;
  void SetDtr(bool on) override;
  void ClosePort() override;
  void Flush() override;
  int ReadFd() const override;
  void SetCarrierLostHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
  bool IsOpen() const override { return driver_ != Driver::None; }
  int CarrierLookMs() const override;
  std::string DeviceFor(int port) const override;
  std::string OpenNote() const override { return openNote_; }

  // What the sysop's environment says: telnet or not, and the serial device.
  void ChooseTelnet(TelnetSetting telnet) { telnetSetting_ = std::move(telnet); }
  void NameDevice(std::string path) { namedDevice_ = std::move(path); }

  // The direct driver on a named device; OpenPort names it from the port.
  bool OpenDevice(const std::string& path, int32_t baudRate, int16_t flowControl);
  // Ports 1-4 and the base addresses 3F8h, 2F8h, 3E8h, 2E8h; "" for others.
  static std::string DeviceForPort(int port);
  // The device the door opens for the port with this process's environment.
  static std::string DeviceInEnvironment(int port);

  bool CarrierLost() const { return lost_; }
  bool Telnet() const { return telnet_.has_value(); }
  // write(2) calls made so far, for measuring how output leaves.
  uint64_t WriteCalls() const { return writeCalls_; }

 private:
  enum class Driver { None, Fossil, Direct };

  void OpenFossil(int16_t& status);
  bool SpeaksTelnet(int fd) const;
  bool RefuseDevice(const std::string& path, const char* why, int fd, int slot);
  void SetDirectDtr(bool on);
  void SetFossilDtr(bool on);
  bool DeviceCarrier();
  void CheckCarrier();
  void ReceiveAvailable();
  static bool ReadsAtOnce(int fd);
  void FlushOutput();
  ssize_t ReadLine(char* bytes, size_t length);
  ssize_t WriteLine(const char* bytes, size_t length);
  bool WaitWritable(int& stalledMs);
  void LoseCarrier();
  void RaiseIfLost();

  int inFd_, outFd_;
  std::function<bool()> terminationRequested_;
  Driver driver_ = Driver::None;
  int readFd_ = -1, writeFd_ = -1;
  bool ownRead_ = false, ownWrite_ = false;        // descriptions we opened, closed at close
  bool socketRead_ = false, socketWrite_ = false;  // the host's socket: per-call non-blocking
  int readSlot_ = -1, writeSlot_ = -1;  // saved terminal states
  bool modemLines_ = false;             // device reports DCD
  bool readsAtOnce_ = false;            // no poll(0) needed before a read
  int watch_ = 0;
  bool lost_ = false;
  bool raised_ = false;
  std::function<void()> handler_;
  std::optional<TelnetFilter> telnet_;  // only on a line that speaks telnet
  TelnetSetting telnetSetting_;
  std::string namedDevice_;
  std::string openNote_;  // what the last opening has to tell the log
  std::string input_;
  size_t inputPos_ = 0;
  std::string output_;
  uint64_t writeCalls_ = 0;
};
