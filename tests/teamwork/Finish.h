#pragma once

#include "Await.h"

#include <QCoro/QCoroTask>

namespace kivo::test {

// The shared await, under the name these tests use.
template<typename T>
T finish(QCoro::Task<T> task, int timeoutMs = 10000)
{
    return await(std::move(task), timeoutMs);
}

} // namespace kivo::test
