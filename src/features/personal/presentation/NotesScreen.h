#pragma once

#include "core/kit/ContainerLink.h"
#include "core/state/AsyncValue.h"
#include "features/personal/domain/Note.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <vector>

namespace kivo {

class PersonalListPage;
struct PersonalRow;

// The notes: "Nueva nota", a tap opens a note to edit, and each can be deleted at once.
class NotesScreen : public QWidget
{
    Q_OBJECT
public:
    explicit NotesScreen(ProviderContainer &container, QWidget *parent = nullptr);

    PersonalListPage *page() const { return m_page; }

private:
    void follow(const AsyncValue<std::vector<Note>> &state);
    PersonalRow rowFor(const Note &item);
    QCoro::Task<> add();
    QCoro::Task<> edit(Note note);

    ContainerLink m_link;
    PersonalListPage *m_page;
};

} // namespace kivo
