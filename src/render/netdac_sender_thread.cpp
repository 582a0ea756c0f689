/*
 * Prepares a network DAC sender's thread: names it and asks for higher priority, logging only the
 * first refusal any sender meets.
 */
#include "render/netdac_sender_thread.h"

#include "core/log.h"

namespace vyr {

namespace {

std::atomic<bool> priorityRefusalLogged{false};

}  // namespace

void EnterSenderThread(DacNetwork& network, const std::string& name) {
    network.NameThread(name);
    if (std::string why; !network.RaiseThreadPriority(why) && !priorityRefusalLogged.exchange(true)) {
        LogMessage("Network DAC senders run at normal priority (" + why + ").");
    }
}

}  // namespace vyr
