#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QLabel;

namespace kivo {

class AnimatedValue;
class IconButton;
class TypedLimit;

// The form field, the one of every form: a text, a validator and the validator's message under it.
// One look: filled, with a rounded outline that turns into the primary ring when focused and red
// on an error, and a label that rests inside the field and floats onto the outline once there is
// text or focus. Optional: a leading icon, a dense height for tight cards, password mode with or
// without the trailing eye button, a length limit with its counter. The caller owns the text
// (through lineEdit()) and validates the form with validateAll() or validate().
class KivoTextField : public QWidget
{
    Q_OBJECT
public:
    enum class KeyboardType { text, email, number, phone };
    // Gives an error message for the text, or nothing when the text is acceptable.
    using Validator = std::function<std::optional<QString>(const QString &text)>;

    // A field set up at once (the sign-in forms).
    struct Plain
    {
        QString label;
        bool caption = false; // kept for callers: the label floats in every field
        QString leadingIcon; // a Material icon name, or empty
        bool hidden = false; // the text is hidden
        bool revealButton = false; // with hidden: an eye button that shows and hides the text
        bool dense = false; // a lower box, for small cards
    };

    explicit KivoTextField(const QString &label, QWidget *parent = nullptr);
    explicit KivoTextField(const Plain &plain, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const { return m_label; }
    // Password mode; revealButton: with the eye button that shows and hides the text.
    void setObscure(bool obscure, bool revealButton = true);
    bool isObscure() const { return m_obscure; }
    // Whether the text is hidden now (password mode only).
    bool isObscured() const { return m_obscure && m_obscured; }
    void setKeyboardType(KeyboardType type);
    void setValidator(Validator validator) { m_validator = std::move(validator); }
    // At most length characters as typed, with the counter "n/length" under the field.
    void setMaxLength(int length);
    // The counter under the field, "n/length", or nothing without a limit.
    QString counterText() const;
    void setLeadingIcon(const QString &materialIcon);
    void setDense(bool dense);
    bool isDense() const { return m_dense; }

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
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void init();
    void setErrorText(const QString &error);
    void toggleObscured();
    void applyEchoMode();
    void updateFloat();
    void layoutChildren();
    QRectF boxRect() const;
    int boxHeight() const;
    int textLeft() const;
    bool hasHelperLine() const;

    QString m_label;
    QString m_leadingIcon;
    bool m_dense = false;
    int m_maxLength = 0; // 0: no limit and no counter
    QPointer<TypedLimit> m_limit;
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
