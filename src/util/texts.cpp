#include "texts.h"

QString ExpandText(const QString &templ, const QStringList &args)
{
    return ExpandEscapes(FillPlaceholders(templ, args));
}

QString FillPlaceholders(const QString &templ, const QStringList &args)
{
    QString text = templ;
    for (int k = 1; k <= 10; ++k) {
        const QString arg = k <= args.size() ? args.at(k - 1) : QString();
        // QString::replace scans left to right and never searches the text it has just inserted.
        text.replace(QLatin1Char('%') + QString::number(k), arg, Qt::CaseSensitive);
    }
    return text;
}

QString ExpandEscapes(const QString &text)
{
    QString result;
    result.reserve(text.size());
    bool pending = false;
    for (const QChar ch : text) {
        if (!pending) {
            if (ch == QLatin1Char('\\'))
                pending = true;
            else
                result += ch;
            continue;
        }
        pending = false;
        switch (ch.unicode()) {
        case 'T':
        case 't':
            result += QChar(9);
            break;
        case 'N':
        case 'n':
            result += QChar(13);
            break;
        case 'L':
        case 'l':
            result += QChar(10);
            break;
        case 'H':
        case 'h':
            result += QChar(34);
            break;
        default:
            result += ch;
        }
    }
    return result;
}

QString NthWord(const QString &text, int n, const QString &delimiter, int compareMode)
{
    if (n < 1 || text.isEmpty())
        return {};
    const QString delim = delimiter.isEmpty() ? QStringLiteral(" ") : delimiter;
    const Qt::CaseSensitivity cs = compareMode == TextCompare ? Qt::CaseInsensitive : Qt::CaseSensitive;

    qsizetype start = 0;
    for (int piece = 1; piece < n; ++piece) {
        const qsizetype at = text.indexOf(delim, start, cs);
        if (at < 0)
            return {}; // fewer than n pieces
        start = at + delim.size();
    }
    const qsizetype end = text.indexOf(delim, start, cs);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

QString ChooseText(const QString &ifTrue, bool condition, const QString &ifFalse)
{
    return condition ? ifTrue : ifFalse;
}

int CountOccurrences(const QString &find, const QString &text, int compareMode)
{
    if (find.isEmpty())
        return 0;
    const Qt::CaseSensitivity cs = compareMode == BinaryCompare ? Qt::CaseSensitive : Qt::CaseInsensitive;
    int count = 0;
    const qsizetype last = text.size() - find.size();
    for (qsizetype pos = 0; pos <= last; ++pos) {
        if (QStringView(text).mid(pos, find.size()).compare(find, cs) == 0)
            ++count;
    }
    return count;
}

QString PickText(int n, const QStringList &texts)
{
    return n >= 0 && n < texts.size() ? texts.at(n) : QString();
}
