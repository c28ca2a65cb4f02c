/*
 * Shows the notes on a list page, where a tap on a row opens the note for editing. Adding and
 * editing both wait for a NoteDialog and then send its draft, the one as a creation and the other
 * as an update under the note's id. After a successful request notesProvider is invalidated, and
 * the fresh list returns through follow().
 */
#include "features/personal/presentation/NotesScreen.h"

#include "core/async/Launch.h"
#include "core/widgets/DialogHost.h"
#include "features/personal/data/PersonalApi.h"
#include "features/personal/presentation/NoteDialog.h"
#include "features/personal/presentation/PersonalKit.h"
#include "features/personal/presentation/PersonalListPage.h"

#include <QPointer>
#include <QVBoxLayout>

namespace kivo {

NotesScreen::NotesScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_link(container)
    , m_page(new PersonalListPage({ QStringLiteral("Notas"), QStringLiteral("Nueva nota"),
                                      QStringLiteral("Aún no tienes notas."), MascotExpression::note },
          nullptr, this))
{
    setObjectName(QStringLiteral("notesScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    connect(m_page, &PersonalListPage::addRequested, this, [this] {
        // Tests the guarded pointer first, because the screen might be gone by the time the
        // coroutine body runs.
        launch([self = QPointer<NotesScreen>(this)]() -> QCoro::Task<> {
            if (self)
                co_await self->add();
        });
    });
    connect(m_page, &PersonalListPage::retryRequested, this, [this] { m_link.container().invalidate(notesProvider); });
    m_link.watch(notesProvider, [this](const AsyncValue<std::vector<Note>> &s) { follow(s); });
    // Without this first call the page would wait for the provider's next change before showing
    // anything.
    follow(m_link.read(notesProvider));
}

void NotesScreen::follow(const AsyncValue<std::vector<Note>> &state)
{
    m_page->follow(state, [this](const Note &n) { return rowFor(n); });
}

PersonalRow NotesScreen::rowFor(const Note &note)
{
    PersonalRow row;
    row.title = note.title;
    // The full body is passed as the subtitle; nothing is shortened here.
    row.subtitle = note.body;
    row.trailing = RowButton { QStringLiteral("delete_outline"), QStringLiteral("Borrar nota"), true, [this, id = note.id] {
        ProviderContainer *c = &m_link.container();
        launchGuarded(this, [c, id]() -> QCoro::Task<> {
            const auto api = c->read(personalApiProvider);
            QCoro::Task<> sent = api->deleteNote(id);
            co_await std::move(sent);
            c->invalidate(notesProvider);
        });
    } };
    // The whole note is copied into the handler, so the dialog opens with the texts this row was
    // built from, even if the list has been replaced since.
    row.onTap = [this, note] {
        launch([self = QPointer<NotesScreen>(this), note]() -> QCoro::Task<> {
            if (self)
                co_await self->edit(note);
        });
    };
    return row;
}

QCoro::Task<> NotesScreen::add()
{
    QPointer<NotesScreen> self(this);
    // A NoteDialog without an argument starts blank and is titled as a new note.
    const std::optional<NoteDraft> draft = co_await DialogHost::of(this)->showFor<NoteDraft>(new NoteDialog);
    if (!self || !draft)
        co_return;
    ProviderContainer *c = &m_link.container();
    QCoro::Task<> run = guarded(self.data(), [c, d = *draft]() -> QCoro::Task<> {
        const auto api = c->read(personalApiProvider);
        QCoro::Task<> sent = api->createNote(d.title, d.body);
        co_await std::move(sent);
        c->invalidate(notesProvider);
    });
    co_await std::move(run);
}

// The note is taken by value on purpose: a coroutine stores its parameters, while a reference
// could dangle once the function is suspended at the dialog.
QCoro::Task<> NotesScreen::edit(Note note)
{
    QPointer<NotesScreen> self(this);
    const std::optional<NoteDraft> draft = co_await DialogHost::of(this)->showFor<NoteDraft>(new NoteDialog(note));
    // Closing without saving leaves the note unchanged on the service.
    if (!self || !draft)
        co_return;
    ProviderContainer *c = &m_link.container();
    // The id comes from the note that was opened and the texts from the draft, as the dialog
    // returns no id.
    QCoro::Task<> run = guarded(self.data(), [c, id = note.id, d = *draft]() -> QCoro::Task<> {
        const auto api = c->read(personalApiProvider);
        QCoro::Task<> sent = api->updateNote(id, d.title, d.body);
        co_await std::move(sent);
        // A failed update throws past this line, so the list keeps showing the former texts.
        c->invalidate(notesProvider);
    });
    co_await std::move(run);
}

} // namespace kivo
