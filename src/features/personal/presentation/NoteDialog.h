#pragma once

#include "features/personal/domain/Note.h"
#include "features/personal/presentation/PersonalDialog.h"
#include "features/personal/presentation/PersonalDrafts.h"

#include <optional>

namespace kivo {

// "Nueva nota", or "Editar nota" over a note: a title and a content of several lines. Closes with a
// NoteDraft.
class NoteDialog : public PersonalDialog
{
    Q_OBJECT
public:
    static constexpr int titleMax = 200;
    static constexpr int bodyMax = 10000;

    explicit NoteDialog(std::optional<Note> note = std::nullopt, QWidget *parent = nullptr);

    KivoTextField *titleField() const { return m_title; }
    QPlainTextEdit *bodyEdit() const { return m_body; }

protected:
    bool canSave() const override;
    QVariant result() const override;

private:
    struct Parts;
    NoteDialog(Parts parts, QWidget *parent);
    static Parts build(const std::optional<Note> &note);

    KivoTextField *m_title;
    QPlainTextEdit *m_body;
};

} // namespace kivo
