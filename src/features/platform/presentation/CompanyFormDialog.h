#pragma once

#include "core/widgets/DialogHost.h"
#include "core/widgets/FormDialog.h"
#include "features/platform/data/CompanyDraft.h"
#include "features/platform/data/CreatedCompany.h"
#include "features/team/presentation/FormPieces.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;

namespace kivo {

class BusySubmit;
class KivoTextField;
class NoticeBanner;

// The new-company dialog: the company's name and its owner. The rules run when "Crear" is pressed;
// a refusal shows in the banner and keeps the entries; it closes with the created company.
class CompanyFormDialog : public FormDialog
{
    Q_OBJECT
public:
    using Create = std::function<QCoro::Task<CreatedCompany>(CompanyDraft)>;

    static const QString requiredMessage; // "Este dato es obligatorio"
    static const QString usernameMessage; // "De 3 a 50 letras, números, puntos o guiones"
    static const QString emailMessage; // "Revisa el correo"
    static constexpr int nameLimit = 200;

    explicit CompanyFormDialog(Create create, QWidget *parent = nullptr);

    // Opens it over over's window, not closed by a tap outside or Escape; the created company, or
    // nothing when cancelled.
    static QCoro::Task<std::optional<CreatedCompany>> ask(QWidget *over, Create create);

    bool isSaving() const;
    std::optional<QString> error() const;
    KivoTextField *nameField() const { return m_name; }
    KivoTextField *ownerNameField() const { return m_ownerName; }
    KivoTextField *ownerUsernameField() const { return m_ownerUsername; }
    KivoTextField *ownerEmailField() const { return m_ownerEmail; }
    NoticeBanner *banner() const { return m_notice.banner(); }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *createButton() const { return m_create; }

protected:

private:
    struct Parts;
    static Parts build();
    CompanyFormDialog(Create create, Parts parts, QWidget *parent);
    void save();
    void refresh();

    Create m_createAction;
    std::shared_ptr<std::optional<CreatedCompany>> m_result;
    KivoTextField *m_name;
    KivoTextField *m_ownerName;
    KivoTextField *m_ownerUsername;
    KivoTextField *m_ownerEmail;
    FormNotice m_notice;
    QPushButton *m_cancel;
    QPushButton *m_create;
    BusySubmit *m_submit;

};

} // namespace kivo
