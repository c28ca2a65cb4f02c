#pragma once

#include "core/state/ProviderContainer.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace kivo {

// Opens a link outside the application, in the system's default way.
class LinkOpener
{
public:
    virtual ~LinkOpener() = default;
    // True when the system took the link.
    virtual QCoro::Task<bool> open(QString url) const = 0;
};

// The one implementation, over QDesktopServices. Only http, https and mailto links are handed to
// the system; a text that does not parse as an absolute URL, or names any other scheme, is refused
// without asking it.
class SystemLinkOpener final : public LinkOpener
{
public:
    QCoro::Task<bool> open(QString url) const override;
};

// The system link opener, kept for the whole run.
extern const Provider<std::shared_ptr<const LinkOpener>> linkOpenerProvider;

} // namespace kivo
