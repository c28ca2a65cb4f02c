#pragma once

#include "core/state/ProviderContainer.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace kivo {

class TokenStore;

// How a feature ends the session when the service no longer accepts its token, without knowing the
// session controller: that controller installs itself here when it is built and uninstalls itself
// when it goes.
class SessionEnd
{
public:
    class Keeper
    {
    public:
        virtual ~Keeper() = default;
        // Clears the stored token and signs out.
        virtual QCoro::Task<> expireSession() = 0;
    };

    explicit SessionEnd(std::shared_ptr<TokenStore> tokens);

    void install(Keeper *keeper) { m_keeper = keeper; }
    void uninstall(Keeper *keeper)
    {
        if (m_keeper == keeper)
            m_keeper = nullptr;
    }

    // Ends the session through the keeper; with none installed, at least the refused token goes.
    QCoro::Task<> end() const;

private:
    Keeper *m_keeper = nullptr;
    std::shared_ptr<TokenStore> m_tokens;
};

// Kept for the whole run.
extern const Provider<std::shared_ptr<SessionEnd>> sessionEndProvider;

} // namespace kivo
