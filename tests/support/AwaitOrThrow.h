#pragma once

#include "Await.h"

#include <utility>

namespace kivo::test {

// The same as await(), which rethrows a failure too; kept for the tests that name it.
template<typename T>
T awaitOrThrow(QCoro::Task<T> task)
{
    return await(std::move(task));
}

} // namespace kivo::test
