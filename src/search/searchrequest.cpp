#include "searchrequest.h"

#include "texts.h"

namespace {

bool IsPatternCharacter(QChar ch)
{
    const char16_t c = ch.unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'?';
}

} // namespace

QString NormalizePattern(const QString &typed)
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

ValidationCode ValidateRequest(const SearchRequest &request)
{
    if (request.pattern.size() < 3)
        return PatternTooShort;
    if (!AnyTldSelected(request))
        return NoTldSelected;
    if (QuestionCount(request.pattern) > 0 && !request.useLetters && !request.useDigits && !request.useHyphen)
        return NoReplacementClass;
    if (!FirstForbiddenCharacter(request.pattern).isEmpty())
        return ForbiddenCharacter;
    return Valid;
}

QString RefusalMessage(const SearchRequest &request, ValidationCode code)
{
    if (code == ForbiddenCharacter) {
        // Plain concatenation, as the pattern field's own filter writes it.
        return QStringLiteral("Das Zeichen '") + FirstForbiddenCharacter(request.pattern) +
               QStringLiteral("' ist in Domainnamen nicht erlaubt.");
    }
    return PickText(code,
                    {QString(),
                     QStringLiteral("Bitte geben Sie mindestens 3 Zeichen für den Namen bzw. das Namensmuster an."),
                     QStringLiteral("Bitte wählen Sie zumindest eine Top-Level-Domain (zum Beispiel '.DE') aus."),
                     QStringLiteral("Bitte geben Sie an, wie die '?' im Namensmuster ersetzt werden sollen."),
                     QString(), QString(), QString(), QString(), QString(), QString()});
}

bool RefusalIsError(ValidationCode code)
{
    return code == ForbiddenCharacter;
}

QString FirstForbiddenCharacter(const QString &pattern)
{
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar ch = pattern.at(i);
        if (IsPatternCharacter(ch))
            continue;
        if (ch.isHighSurrogate() && i + 1 < pattern.size() && pattern.at(i + 1).isLowSurrogate())
            return pattern.mid(i, 2);
        return QString(ch);
    }
    return {};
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

bool AnyTldSelected(const SearchRequest &request)
{
    return !request.tlds.isEmpty();
}

int QuestionCount(const QString &pattern)
{
    return CountOccurrences(QStringLiteral("?"), pattern, BinaryCompare);
}
