/*
 * Edits the title and body of a note, either a new one or a copy of an existing one, and returns a
 * NoteDraft. The draft holds no id, so the caller must remember which note it belongs to.
 */
#include "features/personal/presentation/NoteDialog.h"

#include "core/widgets/KivoTextField.h"

#include <QPlainTextEdit>

namespace kivo {

// Holds the dialog's title as well, since it depends on the note and the base constructor needs it
// along with the fields.
struct NoteDialog::Parts
{
    QString title;
    DialogFields fields;
    KivoTextField *titleField;
    QPlainTextEdit *body;
};

NoteDialog::Parts NoteDialog::build(const std::optional<Note> &note)
{
    DialogFields fields(380);
    KivoTextField *title = fields.addTextField(QStringLiteral("Título"), titleMax, QStringLiteral("titleField"));
    QPlainTextEdit *body = fields.addTextArea(QStringLiteral("Contenido"), bodyMax, 5, QStringLiteral("bodyField"));
    // The texts are set before follow() connects the fields, so no refresh comes from them; the
    // one at the end of the constructor enables saving for a prefilled title.
    if (note) {
        title->setText(note->title);
        body->setPlainText(note->body);
    }
    return { note ? QStringLiteral("Editar nota") : QStringLiteral("Nueva nota"), fields, title, body };
}

NoteDialog::NoteDialog(std::optional<Note> note, QWidget *parent) : NoteDialog(build(note), parent) { }

NoteDialog::NoteDialog(Parts parts, QWidget *parent)
    : PersonalDialog(parts.title, parts.fields, parent), m_title(parts.titleField), m_body(parts.body)
{
    setObjectName(QStringLiteral("noteDialog"));
    follow(m_title);
    follow(m_body);
    refresh();
}

bool NoteDialog::canSave() const
{
    // The body may stay empty; only the title is required.
    return !m_title->text().trimmed().isEmpty();
}

QVariant NoteDialog::result() const
{
    return QVariant::fromValue(NoteDraft { m_title->text().trimmed(), m_body->toPlainText().trimmed() });
}

} // namespace kivo
