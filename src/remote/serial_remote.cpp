#include "remote/serial_remote.h"

#include <vector>

#include "core/log.h"

namespace vyr {

void SerialRemote::OnSerialMessage(std::uint32_t notification) {
    const std::uint32_t errors = SerialErrors(notification);
    if (errors & kSerialErrorPortGone) {
        LogMessage("OnSerialMessage(): The COM port hung up; it is no longer read until it is opened again.");
    }
    if (errors & ~kSerialErrorPortGone) LogMessage("An internal error occurred.");
    if (!(SerialEvents(notification) & kSerialEventReceived)) return;

    char chunk[kChunkSize];
    std::size_t count = 0;
    port_.Read(chunk, sizeof chunk, count);
    // Every line is parsed before any is carried out: carrying one out may
    // run a script that shows a message box, and the notifications handled
    // meanwhile must find the line buffer as it stands.
    std::vector<RemoteCommand> commands;
    line_.Take(chunk, count, [&commands](std::string_view line) {
        const RemoteCommand command = ParseRemoteCommand(line);
        if (command.kind != kRemoteNothing) commands.push_back(command);
    });
    for (const RemoteCommand& command : commands) carryOut_(command);
}

}  // namespace vyr
