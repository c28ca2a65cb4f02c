/*
 * Holds a text field to a maximum number of typed characters and keeps an optional counter label
 * in step. Each change signal of the field ends in changed, which measures the new text. A text
 * within the limit becomes m_accepted; a longer one goes to fit, which finds the edit by comparing
 * it with m_accepted, and put writes the shortened text back. So m_accepted has to follow each
 * change, or the next comparison would take older edits for new ones.
 */
#include "core/widgets/TypedLimit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBoundaryFinder>
#include <QTextCursor>

#include <algorithm>
#include <vector>

namespace kivo {

int typedLength(const QString &value)
{
    if (value.isEmpty())
        return 0;
    // An "e" followed by a combining accent is two UTF-16 units but one step of the finder, so it
    // counts 1.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, value);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

TypedLimit::TypedLimit(QLineEdit *edit, int max, QLabel *counter)
    : QObject(edit), m_line(edit), m_max(max), m_counter(counter)
{
    m_accepted = text();
    connect(edit, &QLineEdit::textChanged, this, &TypedLimit::changed);
    // No signal has come yet, so this call fills the counter for the text already there.
    changed();
}

TypedLimit::TypedLimit(QPlainTextEdit *edit, int max, QLabel *counter)
    : QObject(edit), m_plain(edit), m_max(max), m_counter(counter)
{
    m_accepted = text();
    connect(edit, &QPlainTextEdit::textChanged, this, &TypedLimit::changed);
    changed();
}

QString TypedLimit::text() const
{
    if (m_line)
        return m_line->text();
    if (m_plain)
        return m_plain->toPlainText();
    return {};
}

void TypedLimit::put(const QString &value, int cursor)
{
    // Setting the text emits textChanged at once; the flag makes changed ignore the field's own
    // correction.
    m_putting = true;
    if (m_line) {
        m_line->setText(value);
        m_line->setCursorPosition(cursor);
    } else if (m_plain) {
        m_plain->setPlainText(value);
        QTextCursor c = m_plain->textCursor();
        c.setPosition(std::min<int>(cursor, int(value.size())));
        m_plain->setTextCursor(c);
    }
    m_putting = false;
}

// With before "abcd", after "abXYZcd" and max 5, prefix and suffix are 2 each and the insert is
// "XYZ". There is room for 1, so the result is "abXcd" with the cursor at 3.
QString TypedLimit::fit(const QString &before, const QString &after, int max, int *cursor)
{
    if (typedLength(after) <= max) {
        if (cursor)
            *cursor = int(after.size());
        return after;
    }
    // after = prefix + inserted + suffix, where before = prefix + removed + suffix.
    qsizetype prefix = 0;
    const qsizetype limit = std::min(before.size(), after.size());
    while (prefix < limit && before[prefix] == after[prefix])
        ++prefix;
    // Two emoji can share their high surrogate and differ in the low one; stepping back keeps the
    // pair whole.
    while (prefix > 0 && after[prefix].isLowSurrogate())
        --prefix;
    qsizetype suffix = 0;
    // The bound limit - prefix stops the two parts from overlapping where letters repeat, as in
    // "aa" becoming "aaa".
    while (suffix < limit - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    while (suffix > 0 && after[after.size() - suffix].isLowSurrogate())
        --suffix;
    const QString head = after.left(prefix);
    const QString tail = after.right(suffix);
    const QString inserted = after.mid(prefix, after.size() - prefix - suffix);
    // The longest start of the insert, on whole characters, that still fits (characters can join
    // across the seams, hence the check after the count).
    std::vector<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, inserted);
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary())
        ends.push_back(end);
    const int room = max - typedLength(head) - typedLength(tail);
    int take = std::clamp(room, 0, int(ends.size()));
    while (take > 0 && typedLength(head + inserted.left(ends[std::size_t(take) - 1]) + tail) > max)
        --take;
    const QString best = take > 0 ? inserted.left(ends[std::size_t(take) - 1]) : QString();
    QString result = head + best + tail;
    // Removing a joiner can split one character into several, so head and tail alone may be too
    // long.
    if (typedLength(result) > max)
        result = before; // nothing of the edit fits
    if (cursor)
        *cursor = int(result == before ? prefix : head.size() + best.size());
    return result;
}

void TypedLimit::changed()
{
    if (m_putting)
        return;
    const QString now = text();
    if (typedLength(now) > m_max) {
        int cursor = 0;
        const QString kept = fit(m_accepted, now, m_max, &cursor);
        m_accepted = kept;
        put(kept, cursor);
    } else {
        m_accepted = now;
    }
    if (m_counter)
        m_counter->setText(QStringLiteral("%1/%2").arg(typedLength(m_accepted)).arg(m_max));
}

} // namespace kivo
