// A pattern as typed or pasted, through the request checks, the pattern reader and the generator: every accepted
// pattern makes only names of characters a host name may hold, as long as the reader said, exactly as many as it
// counted; a refused one says why and where.
#include "fuzzinput.h"
#include "hostname.h"
#include "idnrepertoire.h"
#include "patterngenerator.h"
#include "patternparser.h"
#include "searchrequest.h"
#include "wording.h"

namespace {

bool isNameCharacter(char32_t ch)
{
    return (ch >= U'a' && ch <= U'z') || (ch >= U'0' && ch <= U'9') || ch == U'-' ||
           (ch >= 0x80 && anyRegistryAcceptsCharacter(ch));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const uint8_t flags = in.byte();
    SearchRequest request;
    request.useLetters = flags & 1;
    request.useDigits = flags & 2;
    request.useHyphen = flags & 4;
    request.useUmlauts = flags & 64;
    if (flags & 8)
        request.tlds << QStringLiteral(".de");
    if (flags & 16)
        request.tlds << QStringLiteral(".co.uk");
    const bool latin1 = flags & 32;
    request.pattern = normalizePattern(
        latin1 ? QString::fromLatin1(reinterpret_cast<const char *>(data + 1), qsizetype(size > 0 ? size - 1 : 0))
               : in.text());

    const ValidationCode code = validateRequest(request);
    FUZZ_CHECK((code == Valid) == refusalMessage(request, code).isEmpty());
    const ParsedPattern parsed = parsePattern(request);
    if (code == PatternSyntax) {
        FUZZ_CHECK(!parsed.ok());
        FUZZ_CHECK(parsed.position >= 1 && parsed.position <= request.pattern.size() + 1);
        FUZZ_CHECK(refusalMessage(request, code).contains(QStringLiteral("Stelle %1").arg(parsed.position)));
    }
    if (code != Valid)
        return 0;

    // Every accepted pattern holds only what a host name may hold, the signs of sets and words, and "?"; and it is
    // folded already (folding it again changes nothing).
    for (const char32_t ch : request.pattern.toUcs4())
        FUZZ_CHECK(isNameCharacter(ch) || QStringView(u"?[]^{},").contains(QChar(ch)));
    FUZZ_CHECK(normalizePattern(request.pattern) == request.pattern);
    FUZZ_CHECK(parsed.ok());
    FUZZ_CHECK(parsed.shortestName >= 3 && parsed.shortestName <= kMaxLabelLength);
    FUZZ_CHECK(parsed.shortestName <= parsed.longestName);
    FUZZ_CHECK(!parsed.count.isZero());
    if (parsed.count > NameCount(2000))
        return 0; // enumerate only small searches, so that many patterns get their turn

    quint64 yielded = 0;
    for (PatternGenerator generator(parsed); !generator.atEnd(); generator.advance()) {
        const QString &name = generator.current();
        FUZZ_CHECK(name.size() >= parsed.shortestName && name.size() <= parsed.longestName);
        for (const char32_t ch : name.toUcs4())
            FUZZ_CHECK(isNameCharacter(ch));
        for (const QString &tld : std::as_const(request.tlds))
            (void)isValidHostName(hostNameFor(name, tld));
        ++yielded;
        FUZZ_CHECK(NameCount(yielded) <= parsed.count);
    }
    FUZZ_CHECK(NameCount(yielded) == parsed.count);
    return 0;
}
