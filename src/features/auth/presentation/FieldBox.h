#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QAction;

namespace kivo {

// A plain form field: the toolkit's line edit with an optional caption above it, an optional icon
// before the text, an optional show/hide button for hidden text, and the rule's message under it.
// The rule runs only when the owner validates the form.
class FieldBox : public QWidget
{
    Q_OBJECT
public:
    using Rule = std::function<std::optional<QString>(const QString &)>;

    struct Options
    {
        QString label;
        bool caption = false; // the label above the field; else it is the field's placeholder
        QString leadingIcon; // a Material icon name, or empty
        bool hidden = false; // the text is hidden
        bool revealButton = false; // with hidden: an eye button that shows and hides the text
    };

    FieldBox(Options options, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QString text() const;
    void setText(const QString &text);
    void setRule(Rule rule) { m_rule = std::move(rule); }
    // Runs the rule and shows or hides its message; true when the text passes.
    bool validate();
    std::optional<QString> error() const { return m_error; }
    void setError(std::optional<QString> message);
    bool isObscured() const { return m_obscured; }
    void setObscured(bool obscured);
    QString label() const { return m_options.label; }

signals:
    void obscuredChanged(bool obscured);

protected:
    void changeEvent(QEvent *event) override;

private:
    void paintIcons();

    Options m_options;
    QLabel *m_caption = nullptr;
    QLineEdit *m_edit;
    QLabel *m_errorLabel;
    QAction *m_leading = nullptr;
    QAction *m_reveal = nullptr;
    Rule m_rule;
    std::optional<QString> m_error;
    bool m_obscured;
};

} // namespace kivo
