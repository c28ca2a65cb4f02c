#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLineEdit;
class QLabel;

namespace kivo {

class AnimatedValue;
class IconButton;

// The form field, the one of every form: a text, a validator and the validator's message under it.
// Two looks: the outlined one (filled, with a rounded outline that turns purple when focused and a
// label that rests inside the field and floats onto the outline once there is text or focus; in
// password mode a trailing eye button shows or hides the text), and the plain one of the sign-in
// screens (the toolkit's line edit with an optional caption above and icons inside). The caller owns
// the text (through lineEdit()) and validates the form with validateAll() or validate().
class KivoTextField : public QWidget
{
    Q_OBJECT
public:
    enum class KeyboardType { text, email, number, phone };
    // Gives an error message for the text, or nothing when the text is acceptable.
    using Validator = std::function<std::optional<QString>(const QString &text)>;

    // The plain look.
    struct Plain
    {
        QString label;
        bool caption = false; // the label above the field; else it is the field's placeholder
        QString leadingIcon; // a Material icon name, or empty
        bool hidden = false; // the text is hidden
        bool revealButton = false; // with hidden: an eye button that shows and hides the text
    };

    explicit KivoTextField(const QString &label, QWidget *parent = nullptr);
    explicit KivoTextField(const Plain &plain, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const { return m_label; }
    void setObscure(bool obscure);
    bool isObscure() const { return m_obscure; }
    // Whether the text is hidden now (password mode only).
    bool isObscured() const { return m_obscure && m_obscured; }
    void setKeyboardType(KeyboardType type);
    void setValidator(Validator validator) { m_validator = std::move(validator); }

    QLineEdit *lineEdit() const { return m_edit; }
    QString text() const;
    void setText(const QString &text);
    // The trailing eye button, or nullptr outside password mode.
    IconButton *visibilityButton() const { return m_eye; }

    // Runs the validator and shows its message under the field; true when the text is acceptable.
    bool validate();
    // The validator's message shown, or nothing (errorText(): the same, empty for nothing).
    std::optional<QString> error() const;
    QString errorText() const { return m_error; }
    void clearError();
    // Validates every field below root (all of them, so every message shows); true when all pass.
    static bool validateAll(QWidget *root);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void obscuredChanged(bool obscured);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void init();
    void setErrorText(const QString &error);
    void paintIcons();
    void toggleObscured();
    void applyEchoMode();
    void updateFloat();
    void layoutChildren();
    QRectF boxRect() const;

    QString m_label;
    bool m_plain = false;
    QString m_leadingIcon;
    QLabel *m_caption = nullptr; // plain look
    QLabel *m_errorLabel = nullptr; // plain look
    QAction *m_leading = nullptr; // plain look
    QAction *m_reveal = nullptr; // plain look
    bool m_obscure = false;
    bool m_obscured = true;
    Validator m_validator;
    QString m_error;
    bool m_hovered = false;
    QLineEdit *m_edit;
    IconButton *m_eye = nullptr;
    AnimatedValue *m_float; // 0 resting, 1 floated
    AnimatedValue *m_focus; // 0 blurred, 1 focused
};

} // namespace kivo
