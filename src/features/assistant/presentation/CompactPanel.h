#pragma once

#include "core/kit/ContainerLink.h"
#include "features/auth/domain/Account.h"

#include <QWidget>

#include <memory>

namespace kivo {

// The compact look's panel: the account's tasks, meetings, messages and notices in four tabs, the
// reminders and the small chat.
class CompactPanel : public QWidget
{
    Q_OBJECT
public:
    CompactPanel(ProviderContainer &container, Account account, QWidget *parent = nullptr);
    ~CompactPanel() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kivo
