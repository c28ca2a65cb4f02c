#pragma once

#include "core/kit/ContainerLink.h"
#include "features/team/presentation/LoadViews.h"
#include "features/team/domain/CompanyProfile.h"

#include "core/widgets/KivoTextField.h"
#include "core/widgets/NoticeBanner.h"
#include "core/widgets/PrimaryButton.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace kivo {

class CrossFadeStack;

// The company's page: its number of active people and its name, which can be changed. A rename
// reloads nothing: the field keeps the new name and the count stays as loaded.
class CompanyScreen : public QWidget
{
    Q_OBJECT
public:
    explicit CompanyScreen(ProviderContainer &container, QWidget *parent = nullptr);

    CrossFadeStack *body() const { return m_body; }
    // While the form shows.
    KivoTextField *nameField() const { return m_name; }
    QLabel *countLabel() const { return m_count; }
    NoticeBanner *banner() const { return m_banner; }
    PrimaryButton *saveButton() const { return m_save; }
    bool isSaving() const { return m_saving; }

    // "1 persona activa", else the number and " personas activas".
    static QString activeText(qint64 members);
    static const QString loadFailureText; // "No se pudo cargar."

private:
    void follow(const AsyncValue<CompanyProfile> &state);
    void showForm(const CompanyProfile &profile);
    void setMessage(const std::optional<QString> &message);
    QCoro::Task<> save();

    ContainerLink m_link;
    CrossFadeStack *m_body;
    std::optional<CompanyProfile> m_shown;
    QPointer<KivoTextField> m_name;
    QPointer<QLabel> m_count;
    QPointer<NoticeBanner> m_banner;
    QPointer<PrimaryButton> m_save;
    bool m_saving = false;
    LoadViews m_states;
};

} // namespace kivo
