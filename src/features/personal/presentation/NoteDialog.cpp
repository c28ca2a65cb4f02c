#include "features/personal/presentation/NoteDialog.h"

#include "core/widgets/KivoTextField.h"

#include <QPlainTextEdit>

namespace kivo {

NoteDialog::NoteDialog(std::optional<Note> note, QWidget *parent)
    : PersonalDialog(note ? QStringLiteral("Editar nota") : QStringLiteral("Nueva nota"), 380, parent)
{
    setObjectName(QStringLiteral("noteDialog"));
    m_title = addTextField(QStringLiteral("Título"), titleMax, QStringLiteral("titleField"));
    m_body = addTextArea(QStringLiteral("Contenido"), bodyMax, 5, QStringLiteral("bodyField"));
    if (note) {
        m_title->setText(note->title);
        m_body->setPlainText(note->body);
    }
    refresh();
}

bool NoteDialog::canSave() const
{
    return m_title && !m_title->text().trimmed().isEmpty();
}

QVariant NoteDialog::result() const
{
    return QVariant::fromValue(NoteDraft { m_title->text().trimmed(), m_body->toPlainText().trimmed() });
}

} // namespace kivo
