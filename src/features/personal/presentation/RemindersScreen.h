#pragma once

#include "core/kit/ContainerLink.h"
#include "core/state/AsyncValue.h"
#include "features/reminders/domain/Reminder.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <vector>

namespace kivo {

class PersonalListPage;
struct PersonalRow;

// The reminders of the user: "Nuevo recordatorio", marked as done or cancelled at once.
class RemindersScreen : public QWidget
{
    Q_OBJECT
public:
    explicit RemindersScreen(ProviderContainer &container, QWidget *parent = nullptr);

    PersonalListPage *page() const { return m_page; }

private:
    void follow(const AsyncValue<std::vector<Reminder>> &state);
    PersonalRow rowFor(const Reminder &item);
    QCoro::Task<> add();

    ContainerLink m_link;
    PersonalListPage *m_page;
};

} // namespace kivo
