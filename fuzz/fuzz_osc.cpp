// Feeds arbitrary datagrams to the OSC server's packet handling as the
// receiving thread does (bundle splitting, liblo's decoding, the bounded
// inbox), then interprets every message taken as the user-interface thread
// does. Nothing may crash, and a packet is taken whole or counted malformed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/liblo/osc_service_liblo.h"
#include "remote/osc_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vyr;
    OscInbox inbox(64);
    LibloOscService::TakePacket(data, size, OscEndpoint{"127.0.0.1", 9000}, inbox);
    const OscBatch batch = inbox.Take();
    if (batch.malformed > 1 || (batch.malformed == 1 && !batch.messages.empty())) std::abort();
    for (const OscReceived& received : batch.messages) {
        const OscCommand command = ParseOscCommand(received.message);
        if ((command.action == OscAction::kInvalid) == command.error.empty()) std::abort();
        if (command.action == OscAction::kPage && (command.first < 1 || command.first > kOscPages)) std::abort();
        if (command.action == OscAction::kCue && (command.first < 1 || command.first > kOscCues)) std::abort();
    }
    return 0;
}
