#include "searchrequest.h"

#include "idn.h"
#include "idnrepertoire.h"
#include "patternparser.h"

namespace {

bool isAsciiPatternCharacter(char16_t c, PatternText form)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'?')
        return true;
    // The signs of sets and words, which no host name holds.
    if (c == u'[' || c == u']' || c == u'^' || c == u'{' || c == u'}' || c == u',')
        return true;
    return form == PatternText::Typed && ((c >= u'A' && c <= u'Z') || c == u'\b');
}

// A character beyond ASCII (a whole code point): a letter some registry accepts, or, typed, one that folds to such
// letters ("Ä" to "ä", capital ẞ to "ss").
bool isOtherPatternCharacter(const QString &character, PatternText form)
{
    const QString folded = form == PatternText::Typed ? foldName(character) : character;
    if (folded.isEmpty() || (form == PatternText::Normalized && folded != character))
        return false;
    for (const char32_t c : folded.toUcs4()) {
        if (c < 0x80 ? !isAsciiPatternCharacter(char16_t(c), PatternText::Normalized) : !anyRegistryAcceptsCharacter(c))
            return false;
    }
    return true;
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
    return foldName(typed.mid(first, last - first));
}

ValidationCode validateRequest(const SearchRequest &request, NameForm form)
{
    // A full domain's own name, without "?", sets or words, is one real label and may be short.
    const bool oneName = form == NameForm::FullDomain && !request.pattern.contains(QLatin1Char('?')) &&
                         !request.pattern.contains(QLatin1Char('[')) && !request.pattern.contains(QLatin1Char('{'));
    const int minimum = oneName ? 1 : 3;
    if (request.pattern.size() < minimum)
        return PatternTooShort;
    if (!anyTldSelected(request))
        return NoTldSelected;
    if (patternUsesClasses(request.pattern) && !request.useLetters && !request.useDigits && !request.useHyphen &&
        !request.useUmlauts)
        return NoReplacementClass;
    if (!firstForbiddenCharacter(request.pattern).isEmpty())
        return ForbiddenCharacter;
    const ParsedPattern parsed = parsePattern(request);
    if (!parsed.ok())
        return PatternSyntax;
    if (parsed.shortestName < minimum)
        return PatternTooShort;
    return Valid;
}

bool refusalIsError(ValidationCode code)
{
    return code == ForbiddenCharacter || code == PatternSyntax;
}

QString firstForbiddenCharacter(QStringView text, PatternText form)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // What a set holds is checked where the set is read, so that the refusal can say where it stands.
        if (form == PatternText::Normalized && ch == QLatin1Char('[')) {
            const qsizetype close = text.indexOf(QLatin1Char(']'), i);
            if (close > i) {
                i = close;
                continue;
            }
        }
        if (isAsciiPatternCharacter(ch.unicode(), form))
            continue;
        const qsizetype length = ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QString character = text.mid(i, length).toString();
        if (ch.unicode() < 0x80 || !isOtherPatternCharacter(character, form))
            return character;
        i += length - 1;
    }
    return {};
}

bool anyTldSelected(const SearchRequest &request)
{
    return !request.tlds.isEmpty();
}
