#pragma once

#include "core/kit/ContainerLink.h"
#include "core/state/AsyncValue.h"
#include "features/personal/domain/Routine.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <vector>

namespace kivo {

class PersonalListPage;
struct PersonalRow;

// The routines on weekdays at a time of day: "Nueva rutina", deleted at once.
class RoutinesScreen : public QWidget
{
    Q_OBJECT
public:
    explicit RoutinesScreen(ProviderContainer &container, QWidget *parent = nullptr);

    PersonalListPage *page() const { return m_page; }

private:
    void follow(const AsyncValue<std::vector<Routine>> &state);
    PersonalRow rowFor(const Routine &item);
    QCoro::Task<> add();

    ContainerLink m_link;
    PersonalListPage *m_page;
};

} // namespace kivo
