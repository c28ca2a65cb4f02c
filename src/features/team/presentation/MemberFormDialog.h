#pragma once

#include "core/widgets/DialogHost.h"
#include "core/widgets/FormDialog.h"
#include "features/team/domain/Member.h"
#include "features/team/domain/MemberDraft.h"
#include "features/team/presentation/FormPieces.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QPushButton;

namespace kivo {

class BusySubmit;
class KivoTextField;
class NoticeBanner;

// The person form: a new person, or the edit of one. It validates only when saving, sends through
// its save operation once at a time, shows a refusal in its banner and keeps the entries; it closes
// with the operation's result (ask()) or with nothing when cancelled.
class MemberFormDialog : public FormDialog
{
    Q_OBJECT
public:
    // The save operation; what it yields is kept by ask().
    using Save = std::function<QCoro::Task<>(MemberDraft)>;

    static const QString usernameMessage; // "De 3 a 50 letras sin acentos, números, ., _ o -"
    static const QString emailMessage; // "Escribe un correo válido"
    static const QString nameMessage; // "Escribe un nombre"

    MemberFormDialog(Save onSave, bool canChooseRole, std::optional<Member> member = std::nullopt,
        QWidget *parent = nullptr);

    // Opens the form over over's window, not closed by a tap outside or Escape, and yields what
    // onSave yielded, or nothing when the form was cancelled.
    template<typename R>
    static QCoro::Task<std::optional<R>> ask(QWidget *over, std::function<QCoro::Task<R>(MemberDraft)> onSave,
        bool canChooseRole, std::optional<Member> member = std::nullopt)
    {
        auto slot = std::make_shared<std::optional<R>>();
        auto *dialog = new MemberFormDialog(
            [onSave, slot](MemberDraft draft) { return keep<R>(onSave, slot, std::move(draft)); }, canChooseRole,
            std::move(member));
        co_await DialogHost::of(over)->show(dialog, DialogOptions { false });
        co_return *slot;
    }

    bool isSaving() const;
    std::optional<QString> error() const;
    QString role() const { return m_role; }

    KivoTextField *nameField() const { return m_name; }
    KivoTextField *usernameField() const { return m_username; }
    KivoTextField *emailField() const { return m_email; }
    QComboBox *roleChoice() const { return m_roleChoice; }
    NoticeBanner *banner() const { return m_notice.banner(); }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *saveButton() const { return m_save; }

protected:

private:
    struct Parts;
    static Parts build(bool canChooseRole, const std::optional<Member> &member);
    MemberFormDialog(Save onSave, std::optional<Member> member, Parts parts, QWidget *parent);

    template<typename R>
    static QCoro::Task<> keep(std::function<QCoro::Task<R>(MemberDraft)> onSave,
        std::shared_ptr<std::optional<R>> slot, MemberDraft draft)
    {
        *slot = co_await onSave(std::move(draft));
    }

    void save();
    void refresh();

    Save m_onSave;
    QString m_role;
    KivoTextField *m_name;
    KivoTextField *m_username;
    KivoTextField *m_email;
    QComboBox *m_roleChoice;
    FormNotice m_notice;
    QPushButton *m_cancel;
    QPushButton *m_save;
    BusySubmit *m_submit;
};

} // namespace kivo
