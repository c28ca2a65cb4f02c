#pragma once

#include "core/kit/ContainerLink.h"
#include "core/state/AsyncValue.h"
#include "features/personal/domain/Habit.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <vector>

namespace kivo {

class PersonalListPage;
struct PersonalRow;

// The habits: "Nuevo hábito", marked as done for the day, paused and resumed.
class HabitsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit HabitsScreen(ProviderContainer &container, QWidget *parent = nullptr);

    PersonalListPage *page() const { return m_page; }

private:
    void follow(const AsyncValue<std::vector<Habit>> &state);
    PersonalRow rowFor(const Habit &item);
    QCoro::Task<> add();

    ContainerLink m_link;
    PersonalListPage *m_page;
};

} // namespace kivo
