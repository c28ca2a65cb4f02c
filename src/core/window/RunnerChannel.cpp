#include "core/window/RunnerChannel.h"

namespace kivo {

namespace {
std::function<void()> &openHandler()
{
    static std::function<void()> h;
    return h;
}
bool &listening()
{
    static bool on = false;
    return on;
}
std::function<void(const QString &, const QVariant &)> &runnerHandler()
{
    static std::function<void(const QString &, const QVariant &)> h;
    return h;
}
} // namespace

const char *const RunnerChannel::name = "kivo/runner";

void RunnerChannel::listen(std::function<void()> onOpen)
{
    openHandler() = std::move(onOpen);
    listening() = true;
}

void RunnerChannel::stop()
{
    openHandler() = nullptr;
    listening() = false;
}

void RunnerChannel::setBare(bool bare)
{
    const auto handler = runnerHandler();
    if (!handler)
        return;
    try {
        handler(QStringLiteral("bare"), QVariant(bare));
    } catch (...) {
        // A runner that cannot take the call changes nothing for the client.
    }
}

bool RunnerChannel::callFromRunner(const QString &method)
{
    if (!listening())
        return false;
    if (method == QLatin1String("open")) {
        const auto onOpen = openHandler();
        if (onOpen)
            onOpen();
    }
    return true;
}

bool RunnerChannel::isListening()
{
    return listening();
}

void RunnerChannel::setRunnerHandler(std::function<void(const QString &, const QVariant &)> handler)
{
    runnerHandler() = std::move(handler);
}

} // namespace kivo
