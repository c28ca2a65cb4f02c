#pragma once

#include "features/companion/domain/MascotExpression.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace kivo {

class BusySubmit;
class CrossFadeLabel;
class KivoTextField;
class IconButton;
class KivoMascot;
class NoticeSlot;
class PrimaryButton;
class ProviderContainer;
class ShakeBox;
class SpeechBubble;

// What the sign-in form's mascot says and shows, from the form's flags.
struct LoginMood
{
    QString bubble;
    MascotExpression expression;
    double lean = 0;

    struct Flags
    {
        bool busy = false;
        bool missing = false;
        bool failed = false;
        bool notice = false;
        bool passwordFocused = false;
        bool obscured = true;
        bool identifierFocused = false;
        int identifierLength = 0;
    };
    static LoginMood of(const Flags &flags);
};

// The sign-in form with its talking mascot, in the sign-in island (island) or on the phone card.
class LoginCard : public QWidget
{
    Q_OBJECT
public:
    LoginCard(ProviderContainer &container, bool island, QWidget *parent = nullptr);
    ~LoginCard() override;

    bool isBusy() const;
    bool isDialogOpen() const { return m_dialogOpen; }
    std::optional<QString> notice() const { return m_notice; }
    LoginMood mood() const;
    // Starts decoding the mascot's pictures ahead of the card's first frame.
    void preparePictures() const;

    // Opens the registration dialog, at its code step when an e-mail is given.
    QCoro::Task<> openRegister(std::optional<QString> pendingEmail = std::nullopt);
    QCoro::Task<> openRecovery();

signals:
    // The card turned transparent for a dialog, or back.
    void dialogOpenChanged(bool open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildForm();
    void submit();
    void onTyping();
    void refresh();
    void shakeForm();
    // The island's gaps between the form's parts: as wide as the room lets them be, down to a
    // tight gap; past that the form scrolls.
    void fitIslandForm();
    void signInFailed(const QString &code, const QString &message);
    // Shows a dialog over the card (growing the island around it) and returns its result.
    QCoro::Task<std::optional<bool>> dialog(QWidget *content);
    void closeWindow();

    ProviderContainer &m_container;
    const bool m_island;
    BusySubmit *m_submit = nullptr;

    KivoTextField *m_user = nullptr;
    KivoTextField *m_password = nullptr;
    PrimaryButton *m_button = nullptr;
    NoticeSlot *m_noticeSlot = nullptr;
    ShakeBox *m_shaker = nullptr;
    QWidget *m_form = nullptr;
    QScrollArea *m_formScroll = nullptr; // island
    KivoMascot *m_mascot = nullptr;
    CrossFadeLabel *m_bubbleText = nullptr; // island
    SpeechBubble *m_bubble = nullptr; // phone card
    IconButton *m_close = nullptr;

    bool m_missing = false;
    bool m_failed = false;
    bool m_dialogOpen = false;
    std::optional<QString> m_notice;
};

} // namespace kivo
