#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace kivo {

// The method channel "kivo/runner" between the client and its native runner (our own main): the
// runner may call "open"; the client tells it whether the window is bare.
class RunnerChannel
{
public:
    static const char *const name; // "kivo/runner"

    // Installs the handler of calls from the runner; "open" runs onOpen. A later call replaces it.
    // Returns the handler's number, for stop.
    static quint64 listen(std::function<void()> onOpen);
    // Removes the handler: calls from the runner are then not handled. Given a number, only while
    // that handler is still the installed one, so that a view going away after its successor
    // started listening leaves the successor alone.
    static void stop(quint64 handler = 0);
    // Sends "bare" with the flag; never fails towards the caller.
    static void setBare(bool bare);

    // The runner's side. A call from the runner: true when a handler answered it (every method is
    // answered with an empty success while one is installed).
    static bool callFromRunner(const QString &method);
    static bool isListening();
    // What the runner does with the client's calls (method, argument); none by default.
    static void setRunnerHandler(std::function<void(const QString &, const QVariant &)> handler);
};

} // namespace kivo
