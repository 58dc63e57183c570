/*
 * Passes requests to the network module, or answers with a finished future holding an error.
 */
#include "Platform/Network/Http.h"

#include "Platform/Process/LazyModule.h"

namespace Http {

QFuture<Answer> send(const Request &request)
{
    // Looked up once; a null result is kept too, so later calls fail alike.
    static const auto sent = LazyModule::function<QFuture<Answer>(const Request &)>("korvelo-network", "korveloHttpSend");
    if (!sent) {
        Answer missing;
        missing.error = QStringLiteral("A part of the program that connects to the network is missing.");
        return QtFuture::makeReadyFuture(std::move(missing));
    }
    return sent(request);
}

} // namespace Http
