/*
 * Reduces a proposed name step by step: the text after the last slash of either kind, minus
 * refused characters, trimmed at both ends, then cut to length. The device-name test comes after
 * these steps, because each of them can expose such a name, and the fallback name comes last. The
 * filtering and cutting work on UTF-32, so one element is one code point.
 */
#include "core/platform/SafeFileName.h"

#include <QStringList>

namespace kivo {

namespace {

constexpr qsizetype maxCharacters = 200;

bool refused(char32_t c)
{
    if (QChar::category(c) == QChar::Other_Control)
        return true;
    switch (c) {
    case '<': case '>': case ':': case '"': case '/': case '\\': case '|': case '?': case '*':
        return true;
    default:
        return false;
    }
}

bool trimmedAtEnds(char32_t c)
{
    return c == '.' || QChar::isSpace(c);
}

// Leading dots and blanks, trailing dots and blanks.
std::u32string trimmed(std::u32string s)
{
    std::size_t begin = 0, end = s.size();
    while (begin < end && trimmedAtEnds(s[begin]))
        ++begin;
    while (end > begin && trimmedAtEnds(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9, with any extension, in any case.
bool isDeviceName(const std::u32string &name)
{
    // Only the part before the first dot decides, and blanks before that dot are ignored: "con
    // .tar.gz" gives "con ", then "CON", and matches.
    QString stem = QString::fromStdU32String(name.substr(0, name.find(U'.')));
    while (stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    stem = stem.toUpper();
    static const QStringList plain { "CON", "PRN", "AUX", "NUL" };
    if (plain.contains(stem))
        return true;
    return stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))
        && stem[3] >= QLatin1Char('1') && stem[3] <= QLatin1Char('9');
}

// Cuts the part before the extension so that the whole fits; counted in characters (code points),
// so a character is never split.
std::u32string fitted(const std::u32string &name)
{
    if (qsizetype(name.size()) <= maxCharacters)
        return name;
    const std::size_t dot = name.rfind(U'.');
    const bool hasExtension = dot != std::u32string::npos && dot > 0 && qsizetype(name.size() - dot) < maxCharacters;
    // The cut can leave a dot or a blank at the new end, hence the second trim.
    if (!hasExtension)
        return trimmed(name.substr(0, maxCharacters));
    const std::u32string extension = name.substr(dot);
    // For 250 characters ending in ".pdf" the stem gets 200 - 4 = 196.
    std::u32string stem = trimmed(name.substr(0, maxCharacters - extension.size()));
    return stem + extension;
}

} // namespace

QString safeFileName(const QString &proposed)
{
    QString bare = proposed;
    const qsizetype slash = std::max(bare.lastIndexOf(QLatin1Char('/')), bare.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        bare = bare.mid(slash + 1);

    std::u32string kept;
    for (const char32_t c : bare.toStdU32String())
        if (!refused(c))
            kept.push_back(c);
    kept = fitted(trimmed(kept));
    // "CON.txt" becomes "_CON.txt"; the extra character can take a 200-character name to 201, so
    // it is fitted again.
    if (isDeviceName(kept))
        kept = fitted(U"_" + kept);
    if (kept.empty())
        return QStringLiteral("documento");
    return QString::fromStdU32String(kept);
}

} // namespace kivo
