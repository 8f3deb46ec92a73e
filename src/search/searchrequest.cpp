#include "searchrequest.h"

#include "texts.h"

namespace {

bool isPatternCharacter(char16_t c, PatternText form)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'?')
        return true;
    return form == PatternText::Typed && ((c >= u'A' && c <= u'Z') || c == u'\b');
}

} // namespace

QString normalizePattern(const QString &typed)
{
    // Only spaces are trimmed: a tab or a line break is a character the checks refuse.
    qsizetype first = 0;
    qsizetype last = typed.size();
    while (first < last && typed.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && typed.at(last - 1) == QLatin1Char(' '))
        --last;
    return typed.mid(first, last - first).toLower();
}

ValidationCode validateRequest(const SearchRequest &request)
{
    if (request.pattern.size() < 3)
        return PatternTooShort;
    if (!anyTldSelected(request))
        return NoTldSelected;
    if (questionCount(request.pattern) > 0 && !request.useLetters && !request.useDigits && !request.useHyphen)
        return NoReplacementClass;
    if (!firstForbiddenCharacter(request.pattern).isEmpty())
        return ForbiddenCharacter;
    return Valid;
}

bool refusalIsError(ValidationCode code)
{
    return code == ForbiddenCharacter;
}

QString firstForbiddenCharacter(QStringView text, PatternText form)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (isPatternCharacter(ch.unicode(), form))
            continue;
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            return text.mid(i, 2).toString();
        return QString(ch);
    }
    return {};
}

bool anyTldSelected(const SearchRequest &request)
{
    return !request.tlds.isEmpty();
}

int questionCount(const QString &pattern)
{
    return CountOccurrences(QStringLiteral("?"), pattern, BinaryCompare);
}
