#pragma once

#include "core/kit/BusySubmit.h"

#include "core/kit/ContainerLink.h"

#include <QWidget>

#include <optional>

class QPushButton;

namespace kivo {

class KivoTextField;
class NoticeBanner;

// The view of "/change-password": a signed-in user who must replace the password does so here, or
// signs out.
class ChangePasswordScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ChangePasswordScreen(ProviderContainer &container, QWidget *parent = nullptr);

    bool isBusy() const { return m_submit->isBusy(); }
    std::optional<QString> error() const { return m_submit->failure(); }

protected:
    // A page on the theme's background, also in a window that is otherwise transparent.
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void submit();

    ContainerLink m_link;
    KivoTextField *m_current;
    KivoTextField *m_new;
    KivoTextField *m_repeat;
    QPushButton *m_save;
    QPushButton *m_signOut;
    NoticeBanner *m_banner;
    BusySubmit *m_submit = nullptr;
};

} // namespace kivo
