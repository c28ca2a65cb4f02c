#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QLabel;

namespace kivo {

class AnimatedValue;
class IconButton;

// A labelled form field: filled, with a rounded outline that turns purple when focused and a label
// that rests inside the field and floats onto the outline once there is text or focus. In password
// mode the text starts hidden and a trailing eye button shows or hides it. The caller owns the text
// (through lineEdit()) and validates the form with validateAll().
class KivoTextField : public QWidget
{
    Q_OBJECT
public:
    enum class KeyboardType { text, email, number, phone };
    // Gives an error message for the text, or nothing when the text is acceptable.
    using Validator = std::function<std::optional<QString>(const QString &text)>;

    explicit KivoTextField(const QString &label, QWidget *parent = nullptr);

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
    QString errorText() const { return m_error; }
    void clearError();
    // Validates every field below root (all of them, so every message shows); true when all pass.
    static bool validateAll(QWidget *root);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void toggleObscured();
    void applyEchoMode();
    void updateFloat();
    void layoutChildren();
    QRectF boxRect() const;

    QString m_label;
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
