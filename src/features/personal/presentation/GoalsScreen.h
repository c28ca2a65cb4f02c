/*
 * Declares a widget that watches the goals provider and shows its states on one hosted list page,
 * with a coroutine for adding a goal through a dialog.
 */
#pragma once

#include "core/kit/ContainerLink.h"
#include "core/state/AsyncValue.h"
#include "features/personal/domain/Goal.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <vector>

namespace kivo {

class PersonalListPage;
struct PersonalRow;

// The goals: "Nueva meta", marked as reached, deleted at once.
class GoalsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit GoalsScreen(ProviderContainer &container, QWidget *parent = nullptr);

    PersonalListPage *page() const { return m_page; }

private:
    void follow(const AsyncValue<std::vector<Goal>> &state);
    PersonalRow rowFor(const Goal &item);
    QCoro::Task<> add();

    ContainerLink m_link;
    // A child widget that Qt deletes together with the screen.
    PersonalListPage *m_page;
};

} // namespace kivo
