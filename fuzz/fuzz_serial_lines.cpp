// Feeds arbitrary byte chunks to the serial line buffer and parses every line
// it completes, as the view does with what the port delivers. The first byte
// of each chunk record gives the chunk's length (0 stands for a 10000-byte
// chunk made of the rest of the input repeated), so runs of line ends, NUL
// and 0xFF bytes land at every split.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "remote/serial_lines.h"

namespace {

using namespace vyr;

void Check(std::string_view line) {
    if (line.empty() || line.size() > SerialLineBuffer::kSize - 1) std::abort();
    const char end = line.back();
    if (end != '\r' && end != '\n') std::abort();
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c == '\r' || c == '\n') std::abort();  // one line end, at the end
        const bool printable = c >= 0x20 && c <= 0x7E;
        const bool space = c == ' ' || (c >= '\t' && c <= '\r');
        if (!printable && !space) std::abort();
    }
    const RemoteCommand command = ParseRemoteCommand(line);
    switch (command.kind) {
        case kRemoteNothing:
            if (command.number != 0) std::abort();
            break;
        case kRemotePage:
            if (command.number < 1 || command.number > kRemotePages) std::abort();
            break;
        case kRemoteCue:
            if (command.number < 1 || command.number > kRemoteCues) std::abort();
            break;
        default:
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SerialLineBuffer buffer;
    std::size_t at = 0;
    std::string big;
    while (at < size) {
        const std::size_t wanted = data[at++];
        const char* chunk = reinterpret_cast<const char*>(data + at);
        std::size_t count = 0;
        if (wanted == 0) {
            big.clear();
            const std::size_t rest = size - at;
            while (rest > 0 && big.size() < 10000) big.append(chunk, rest);
            if (rest == 0) big.assign(10000, '\0');
            big.resize(10000);
            chunk = big.data();
            count = big.size();
            at = size;
        } else {
            count = wanted < size - at ? wanted : size - at;
            at += count;
        }
        const std::size_t before = buffer.Taken();
        buffer.Take(chunk, count, Check);
        if (buffer.Length() > SerialLineBuffer::kSize - 1) std::abort();
        if (buffer.Taken() != before + count) std::abort();
        for (char c : buffer.Pending()) {
            if (c == '\r' || c == '\n') std::abort();
        }
    }
    // The whole input as one line, unsplit, straight to the parser.
    const RemoteCommand whole = ParseRemoteCommand(std::string_view(reinterpret_cast<const char*>(data), size));
    if (whole.kind == kRemotePage && (whole.number < 1 || whole.number > kRemotePages)) std::abort();
    if (whole.kind == kRemoteCue && (whole.number < 1 || whole.number > kRemoteCues)) std::abort();
    if (whole.kind < kRemoteNothing || whole.kind > kRemoteCue) std::abort();
    return 0;
}
