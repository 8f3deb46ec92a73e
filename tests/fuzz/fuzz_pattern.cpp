// A pattern as typed or pasted, through the request checks and the candidate generator: every accepted pattern
// yields charSetSize^wheelCount distinct candidates that differ from the pattern only at its "?".
#include "candidategenerator.h"
#include "fuzzinput.h"
#include "hostname.h"
#include "idnrepertoire.h"
#include "searchrequest.h"
#include "wording.h"

#include <QSet>

#include <cmath>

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
    if (code != Valid)
        return 0;

    // Every accepted pattern holds only what a host name may hold: a-z, 0-9, "-", "?", and letters beyond a-z that
    // some built-in registry accepts; and it is folded already (folding it again changes nothing).
    for (const char32_t ch : request.pattern.toUcs4()) {
        FUZZ_CHECK((ch >= U'a' && ch <= U'z') || (ch >= U'0' && ch <= U'9') || ch == U'-' || ch == U'?' ||
                   (ch >= 0x80 && anyRegistryAcceptsCharacter(ch)));
    }
    FUZZ_CHECK(normalizePattern(request.pattern) == request.pattern);

    const QList<int> positions = questionPositions(request.pattern);
    FUZZ_CHECK(positions.size() == questionCount(request.pattern));
    if (positions.isEmpty() || positions.size() > 3)
        return 0;

    CandidateGenerator generator;
    generator.initCounter(int(positions.size()), request.useLetters, request.useDigits, request.useHyphen,
                          request.useUmlauts);
    const QString charSet = generator.charSet();
    const double expected = std::pow(double(generator.charSetSize()), double(positions.size()));
    if (expected > 2000)
        return 0; // enumerate only small searches, so that many patterns get their turn

    QSet<QString> seen;
    QString candidate = request.pattern;
    while (!generator.wheelsDone()) {
        generator.fillCandidate(candidate, positions);
        FUZZ_CHECK(candidate.size() == request.pattern.size());
        for (qsizetype i = 0; i < candidate.size(); ++i) {
            if (positions.contains(int(i)))
                FUZZ_CHECK(charSet.contains(candidate.at(i)));
            else
                FUZZ_CHECK(candidate.at(i) == request.pattern.at(i));
        }
        FUZZ_CHECK(!seen.contains(candidate));
        seen.insert(candidate);
        for (const QString &tld : std::as_const(request.tlds))
            (void)isValidHostName(hostNameFor(candidate, tld));
        generator.advanceCounter(1);
        FUZZ_CHECK(seen.size() <= expected);
    }
    FUZZ_CHECK(double(seen.size()) == expected);
    return 0;
}
