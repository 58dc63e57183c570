/*
 * Opens the listener through the network module, or returns a null listener with the reason.
 */
#include "Platform/Network/LoopbackListener.h"

#include "Platform/Process/LazyModule.h"

namespace LoopbackListener {

Listening listen(Answer answer)
{
    // Looked up once, and a failure is kept.
    static const auto opened = LazyModule::function<Listening(Answer)>("korvelo-network", "korveloLoopbackListen");
    if (!opened)
        return {nullptr, 0, QStringLiteral("A part of the program that connects to the network is missing.")};
    return opened(std::move(answer));
}

} // namespace LoopbackListener
