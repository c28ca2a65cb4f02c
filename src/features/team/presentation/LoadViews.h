#pragma once

#include "core/state/AsyncValue.h"
#include "core/network/ApiFailure.h"
#include "core/widgets/CrossFadeStack.h"
#include "features/companion/presentation/ScreenError.h"
#include "features/companion/presentation/ScreenLoading.h"

#include <functional>

namespace kivo {

// The error and loading views of a team page that shows one provider's value in a cross-fade keyed
// "<key>-data", "<key>-error" and "<key>-loading". The same failure again leaves its view alone, so
// a retry that fails the same way does not flash.
class LoadViews
{
public:
    LoadViews(CrossFadeStack *body, QString key, QString failureText)
        : m_body(body), m_key(std::move(key)), m_failureText(std::move(failureText))
    {}

    // Shows the error or loading view for the state and answers false; answers true (and shows
    // nothing) when the state has a value for the caller to show. leaving runs before a view
    // replaces the data's.
    template <typename T>
    bool follow(const AsyncValue<T> &state, std::function<void()> retry, const std::function<void()> &leaving)
    {
        if (state.hasValue() && !state.hasError())
            return true;
        if (state.hasError()) {
            const QString message = failureMessage(state.error(), m_failureText);
            if (m_body->currentKey() == errorKey() && message == m_errorShown)
                return false;
            m_errorShown = message;
            leaving();
            m_body->showView(errorKey(), new ScreenError(message, std::move(retry)));
        } else if (m_body->currentKey() != loadingKey()) {
            m_errorShown.clear();
            leaving();
            m_body->showView(loadingKey(), new ScreenLoading);
        }
        return false;
    }

private:
    QString errorKey() const { return m_key + QStringLiteral("-error"); }
    QString loadingKey() const { return m_key + QStringLiteral("-loading"); }

    CrossFadeStack *m_body;
    QString m_key;
    QString m_failureText;
    QString m_errorShown;
};

} // namespace kivo
