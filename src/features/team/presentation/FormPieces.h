#pragma once

#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

class QPushButton;
class QVBoxLayout;

namespace kivo {

class KivoTextField;
class NoticeBanner;

// The pieces the person and company forms are made of (the team's dialogs and the platform's).

// A dialog's body of a fixed width: wrapped lines (a banner) take the height they need at it.
class FormBody : public QWidget
{
public:
    explicit FormBody(int width, QWidget *parent = nullptr) : QWidget(parent), m_width(width) { }
    QSize sizeHint() const override;

private:
    int m_width;
};

// A user name: 3 to 50 unaccented letters, digits, ".", "_" or "-", spaces around it ignored.
KivoTextField *makeUsernameField(const QString &label, const QString &message, QWidget *parent);
// An e-mail that may stay blank; otherwise text@text.text without spaces, spaces around it ignored.
KivoTextField *makeOptionalEmailField(const QString &label, const QString &message, QWidget *parent);

// The service's refusal under the fields: hidden until there is one.
class FormNotice
{
public:
    FormNotice() = default;
    // A new notice, added to column.
    static FormNotice addTo(QVBoxLayout *column, QWidget *parent);
    void show(const std::optional<QString> &failure);
    NoticeBanner *banner() const { return m_banner; }
    QWidget *box() const { return m_box; }

private:
    QWidget *m_box = nullptr;
    NoticeBanner *m_banner = nullptr;
};

// "Cancelar" as a text button and the filled action beside it.
std::pair<QPushButton *, QPushButton *> formButtons(const QString &action, const QString &actionName);

} // namespace kivo
