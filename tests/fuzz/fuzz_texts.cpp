// Templates, escapes and word splitting on arbitrary texts: no crash, and the properties callers rely on.
#include "fuzzinput.h"
#include "texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const int n = int(int8_t(in.byte()));
    const int mode = in.byte() & 1;
    const QString templ = in.text();
    const QString delimiter = in.text();
    QStringList args;
    while (!in.empty() && args.size() < 10)
        args << in.text();

    const QString escaped = ExpandEscapes(templ);
    FUZZ_CHECK(escaped.size() <= templ.size());
    if (!templ.contains(QLatin1Char('\\')))
        FUZZ_CHECK(escaped == templ);

    const QString filled = FillPlaceholders(templ, args);
    if (!templ.contains(QLatin1Char('%')))
        FUZZ_CHECK(filled == templ);
    FUZZ_CHECK(FillPlaceholders(templ) .size() <= templ.size());
    FUZZ_CHECK(ExpandText(templ, args) == ExpandEscapes(filled));

    const QString word = NthWord(templ, n, delimiter, mode);
    FUZZ_CHECK(word.isEmpty() || templ.contains(word));
    if (n < 1)
        FUZZ_CHECK(word.isEmpty());
    if (n == 1 && !templ.isEmpty()) {
        const QString delim = delimiter.isEmpty() ? QStringLiteral(" ") : delimiter;
        FUZZ_CHECK(templ.startsWith(word));
        FUZZ_CHECK(!word.contains(delim, mode == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive));
    }
    return 0;
}
