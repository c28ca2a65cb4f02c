#pragma once

#include "core/kit/ContainerLink.h"
#include "core/state/AsyncValue.h"
#include "features/assistant/data/AssistantStatus.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace kivo {

class CompanySettings;

// Builds the reminders card of the settings page (nullptr for none).
using RemindersSectionFactory = std::function<QWidget *(ProviderContainer &container)>;
// Where the user's reminders go on the assistant's settings page: the reminders card (tests replace
// it; a factory that gives nothing leaves the card out).
extern const Provider<RemindersSectionFactory> remindersSectionSlotProvider;

// The assistant's settings page: what the assistant may propose, the user's reminders, questions to
// try, and, for an account that may configure the company's assistant, the company card with the
// switches, the month's usage and the per-person limit.
class AssistantActionsScreen : public QWidget
{
    Q_OBJECT
public:
    AssistantActionsScreen(ProviderContainer &container, QWidget *parent = nullptr);
    ~AssistantActionsScreen() override;

    // The company card, or nullptr while the status has no value or may not configure.
    QWidget *companySettings() const;
    QWidget *remindersSection() const { return m_reminders; }

    // How "Guardar límite" reads the field: blanks trimmed; "" is no limit; else an optional "+" and
    // ASCII digits that fit in 64 bits. Anything else is nothing (not a whole number).
    struct LimitInput
    {
        bool empty = false;
        std::optional<qint64> value;
    };
    static LimitInput readLimit(const QString &text);

private:
    void follow(const AsyncValue<AssistantStatus> &state);

    ContainerLink m_link;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_reminders = nullptr;
    CompanySettings *m_card = nullptr;
};

} // namespace kivo
