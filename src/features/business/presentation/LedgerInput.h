#pragma once

#include <QValidator>

#include <functional>

class QLineEdit;

namespace kivo::ledger {

// Lets only some characters into a line edit: what it types or pastes keeps those and loses the
// rest ("12a,5" pasted gives "12,5"), so a field never refuses a paste outright.
class CharacterFilter : public QValidator
{
    Q_OBJECT
public:
    CharacterFilter(std::function<bool(QChar)> allowed, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

private:
    std::function<bool(QChar)> m_allowed;
};

// Amount and price fields: digits, "." and ",".
void moneyInput(QLineEdit *edit);
// Quantity, stock and threshold fields: digits only.
void integerInput(QLineEdit *edit);

// The integer written in a field, read as a signed 64-bit number; 0 when the field is empty or the
// digits do not make one.
qint64 fieldInteger(const QString &text);

} // namespace kivo::ledger
