#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vyr {

// What the network laser DACs need from the operating system: a TCP stream
// (Ether Dream), UDP datagrams (IDN, discovery) and a higher priority for the
// thread that feeds a DAC. Every wait is bounded by the caller's time-out, so
// a DAC that stalls can never hold a thread for longer than that.

enum class NetResult { kOk, kTimeout, kClosed, kError };

class StreamConnection {
public:
    virtual ~StreamConnection() = default;
    // Sends every byte, waiting at most `timeout` in all.
    virtual NetResult SendAll(const std::uint8_t* data, std::size_t size, std::chrono::milliseconds timeout) = 0;
    // Receives exactly `size` bytes, waiting at most `timeout` in all.
    virtual NetResult ReceiveExactly(std::uint8_t* data, std::size_t size, std::chrono::milliseconds timeout) = 0;
    // Takes up to `capacity` bytes that have already arrived, without
    // waiting; `size` says how many (0: none yet). A connection that cannot
    // tell what has arrived hands over all `capacity` bytes or none.
    virtual NetResult ReceiveAvailable(std::uint8_t* data, std::size_t capacity, std::size_t& size) {
        const NetResult r = ReceiveExactly(data, capacity, std::chrono::milliseconds(0));
        size = r == NetResult::kOk ? capacity : 0;
        return r == NetResult::kTimeout ? NetResult::kOk : r;
    }
};

// An IPv4 or IPv6 address with its port, as text ("127.0.0.1", "::1").
struct NetEndpoint {
    std::string host;
    std::uint16_t port = 0;
};

class DatagramSocket {
public:
    virtual ~DatagramSocket() = default;
    virtual NetResult SendTo(const std::uint8_t* data, std::size_t size, const NetEndpoint& to) = 0;
    // One datagram, at most `capacity` bytes of it; `size` says how many and
    // `from` who sent it.
    virtual NetResult ReceiveFrom(std::uint8_t* data, std::size_t capacity, std::size_t& size, NetEndpoint& from,
                                  std::chrono::milliseconds timeout) = 0;
};

class DacNetwork {
public:
    virtual ~DacNetwork() = default;
    // Connects to host:port within `timeout`; null on failure, with a
    // readable reason in `error`.
    virtual std::unique_ptr<StreamConnection> Connect(const NetEndpoint& to, std::chrono::milliseconds timeout,
                                                      std::string& error) = 0;
    // A UDP socket bound to `local` (port 0: any free port); null on failure.
    virtual std::unique_ptr<DatagramSocket> OpenDatagram(const NetEndpoint& local, std::string& error) = 0;
    // Raises the calling thread to a real-time priority; false (with the
    // reason) where the system does not allow it.
    virtual bool RaiseThreadPriority(std::string& error) = 0;
    // Names the calling thread for the system's tools (top -H, ps -L).
    virtual void NameThread(const std::string& /*name*/) {}
};

}  // namespace vyr
