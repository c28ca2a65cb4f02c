/*
 * Keeps the handler in a function-local static, so it is ready on first use whatever the static
 * initialisation order.
 */
#include "core/async/Launch.h"

namespace kivo {

namespace {
UnhandledFailureHandler &handler()
{
    static UnhandledFailureHandler h;
    return h;
}
} // namespace

void setUnhandledFailureHandler(UnhandledFailureHandler h)
{
    handler() = std::move(h);
}

void reportUnhandledFailure(std::exception_ptr failure)
{
    if (handler())
        handler()(std::move(failure));
}

} // namespace kivo
