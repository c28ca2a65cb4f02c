#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kivo {

// The length of a text as the user typed it: whole characters (graphemes), so an accented letter
// or an emoji is one.
int typedLength(const QString &value);

// A text limit counted as typed (an accented letter or an emoji is one): an edit past it keeps only
// what still fits of what was typed or pasted, and the counter shows "n/max".
class TypedLimit : public QObject
{
    Q_OBJECT
public:
    TypedLimit(QLineEdit *edit, int max, QLabel *counter);
    TypedLimit(QPlainTextEdit *edit, int max, QLabel *counter);

    int max() const { return m_max; }
    // after with what was inserted into before cut so that it fits max; cursor: where the insert ends.
    static QString fit(const QString &before, const QString &after, int max, int *cursor = nullptr);

private:
    void changed();
    QString text() const;
    void put(const QString &text, int cursor);

    QPointer<QLineEdit> m_line;
    QPointer<QPlainTextEdit> m_plain;
    int m_max;
    QPointer<QLabel> m_counter;
    QString m_accepted;
    bool m_putting = false;
};

} // namespace kivo
