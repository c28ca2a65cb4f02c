/*
 * Carries calls both ways between client and runner through process-wide handlers, kept in
 * function-local statics that are built at first use. The client's side registers with listen and
 * sends through setBare; the runner's side registers with setRunnerHandler and calls in through
 * callFromRunner.
 */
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
quint64 &current()
{
    static quint64 number = 0;
    return number;
}
std::function<void(const QString &, const QVariant &)> &runnerHandler()
{
    static std::function<void(const QString &, const QVariant &)> h;
    return h;
}
} // namespace

const char *const RunnerChannel::name = "kivo/runner";

quint64 RunnerChannel::listen(std::function<void()> onOpen)
{
    openHandler() = std::move(onOpen);
    listening() = true;
    // Numbers start at 1, which leaves 0 free to mean "whichever handler is installed" in stop.
    return ++current();
}

void RunnerChannel::stop(quint64 handler)
{
    if (handler != 0 && handler != current())
        return;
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
        // A copy, so that onOpen may call listen or stop without destroying the function that is
        // running.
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
