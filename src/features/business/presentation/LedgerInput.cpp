/*
 * Sets up line edits to take only money or whole-number characters, and reads whole numbers back,
 * with the filter cleaning text in place instead of rejecting it.
 */
#include "features/business/presentation/LedgerInput.h"

#include <QLineEdit>

namespace kivo::ledger {

CharacterFilter::CharacterFilter(std::function<bool(QChar)> allowed, QObject *parent)
    : QValidator(parent), m_allowed(std::move(allowed))
{ }

QValidator::State CharacterFilter::validate(QString &input, int &pos) const
{
    QString kept;
    kept.reserve(input.size());
    // Each character dropped before the cursor pulls it back by one: "12a,5" with the cursor at 3
    // becomes "12,5" with it at 2.
    int cursor = pos;
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (m_allowed(input[i]))
            kept += input[i];
        else if (i < pos)
            --cursor;
    }
    input = kept;
    pos = std::max(0, cursor);
    // Acceptable even for empty text, so form rules belong to whoever reads the field.
    return Acceptable;
}

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

void moneyInput(QLineEdit *edit)
{
    edit->setValidator(new CharacterFilter(
        [](QChar c) { return isDigit(c) || c == QLatin1Char('.') || c == QLatin1Char(','); }, edit));
    edit->setInputMethodHints(edit->inputMethodHints() | Qt::ImhFormattedNumbersOnly);
}

void integerInput(QLineEdit *edit)
{
    edit->setValidator(new CharacterFilter(&isDigit, edit));
    edit->setInputMethodHints(edit->inputMethodHints() | Qt::ImhDigitsOnly);
}

qint64 fieldInteger(const QString &text)
{
    bool ok = false;
    // Digits beyond the 64-bit range also fail here, so 9223372036854775808 reads as 0.
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

} // namespace kivo::ledger
