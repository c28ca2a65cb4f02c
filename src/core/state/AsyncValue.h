#pragma once

#include <exception>
#include <optional>
#include <utility>

namespace kivo {

// The state of a query: loading, a value or a failure. While a query reloads it keeps its previous
// value or failure with the loading flag raised; only the first load has nothing to show.
template<typename T>
class AsyncValue
{
public:
    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.m_value = std::move(value);
        v.m_loading = false;
        return v;
    }
    static AsyncValue failure(std::exception_ptr error)
    {
        AsyncValue v;
        v.m_error = std::move(error);
        v.m_loading = false;
        return v;
    }

    bool isLoading() const { return m_loading; }
    bool hasValue() const { return m_value.has_value(); }
    bool hasError() const { return m_error != nullptr; }
    // Loading with nothing to show yet.
    bool isFirstLoad() const { return m_loading && !m_value && !m_error; }

    const T &value() const { return *m_value; }
    const T *valueOrNull() const { return m_value ? &*m_value : nullptr; }
    std::exception_ptr error() const { return m_error; }

    // The same value or failure, marked as reloading.
    AsyncValue reloading() const
    {
        AsyncValue v = *this;
        v.m_loading = true;
        return v;
    }

private:
    AsyncValue() = default;
    std::optional<T> m_value;
    std::exception_ptr m_error;
    bool m_loading = true;
};

} // namespace kivo
