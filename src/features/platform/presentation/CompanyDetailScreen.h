#pragma once

#include "core/kit/ContainerLink.h"
#include "features/platform/data/PlatformCompany.h"
#include "features/team/domain/Member.h"
#include "features/team/domain/TemporaryAccess.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <vector>

class QStackedWidget;

namespace kivo {

class AddActionButton;
class CompanyLogo;
class IconButton;
class MemberRows;
class ScreenError;
class ScreenLoading;

// One client company as a full page: an app bar with its name and a back button, its logo and code,
// and its people with their actions. The page shows the company as it was opened; only its people
// and its logo load again. Nothing on it is ever busy: each action runs to its own reload and message.
class CompanyDetailScreen : public QWidget
{
    Q_OBJECT
public:
    enum class Body { loading, failed, list };

    CompanyDetailScreen(ProviderContainer &container, PlatformCompany company, QWidget *parent = nullptr);

    static const QString deviceFailureText; // "Este dispositivo no pudo completar la operación."
    static const QString loadFailureText; // "No se pudieron cargar las personas."

    const PlatformCompany &company() const { return m_company; }
    Body body() const;
    IconButton *backButton() const { return m_back; }
    QWidget *logoButton() const { return m_logoButton; }
    AddActionButton *addButton() const { return m_add; }
    MemberRows *rows() const { return m_rows; }
    ScreenError *errorView() const { return m_error; }
    CompanyLogo *logo() const { return m_logo; }

    void setRole(const Member &member, const QString &role);
    void toggleActive(const Member &member);
    void resetPassword(const Member &member);
    void addPerson();
    void changeLogo();

signals:
    void backRequested();

private:
    void follow(const AsyncValue<std::vector<Member>> &state);
    void guard(std::function<QCoro::Task<>()> action);
    void say(const QString &text);

    ContainerLink m_link;
    PlatformCompany m_company;
    IconButton *m_back;
    CompanyLogo *m_logo;
    QWidget *m_logoButton;
    AddActionButton *m_add;
    QStackedWidget *m_stack;
    ScreenLoading *m_loading;
    QWidget *m_errorBox;
    ScreenError *m_error = nullptr;
    MemberRows *m_rows;
};

} // namespace kivo
