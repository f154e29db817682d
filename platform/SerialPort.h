#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace ormik {

// The most bytes one received chunk carries.
constexpr std::size_t kComPortInBufSize = 13;
// The line silence that ends a reply, unless the user sets another.
constexpr int kDefaultFrameGapMs = 25;

// The link to the controller: 4800 baud, 8N1, no handshaking.
class SerialPort {
 public:
  // Called on the GUI thread with the bytes of one received chunk (1 to kComPortInBufSize bytes).
  // The bytes are only valid during the call.
  using ReceiveHandler = std::function<void(const std::uint8_t* data, std::int32_t size)>;

  virtual ~SerialPort() = default;
  // Opens the port if it is not open; does nothing otherwise. A failed open leaves the
  // port closed, so the next call tries again.
  virtual void OpenPort() = 0;
  // True only if all `count` bytes were written.
  virtual bool SendBytes(const std::uint8_t* data, std::size_t count) = 0;
  virtual void ClosePort() = 0;
  virtual void SetOnReceiveData(ReceiveHandler handler) = 0;
};

}  // namespace ormik
