#include "features/assistant/presentation/CompactPanel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kivo {

// Stand-in until the panel lands: the account's name.
struct CompactPanel::Private
{
};

CompactPanel::CompactPanel(ProviderContainer &container, Account account, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    Q_UNUSED(container);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(account.displayName, this));
}

CompactPanel::~CompactPanel() = default;

} // namespace kivo
