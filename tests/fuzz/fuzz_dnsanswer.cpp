// The reading of a DNS reply: any bytes, never a crash, and "no such name" only for what the header says is one.
// The first input byte chooses the record type asked (A or AAAA), the rest is the reply. The seeds are real replies
// of every kind (tests/fuzz/capture-dnsanswer-seeds).
#include "dnsanswer.h"
#include "fuzzinput.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QueryType type = (data[0] & 1) ? QueryType::AAAA : QueryType::A;
    // A copy of exactly the reply's length, so that AddressSanitizer sees any read past its end.
    const std::vector<unsigned char> reply(data + 1, data + size);
    const int length = int(reply.size());
    const LookupResult result = readDnsAnswer(type, reply.data(), length);

    const bool header = length >= 12;
    const int code = header ? reply[3] & 0x0f : -1;
    const int answers = header ? reply[6] << 8 | reply[7] : -1;
    // NXDOMAIN with no answer records, and nothing else, is "no such name".
    FUZZ_CHECK((result.kind == LookupResult::NoSuchName) == (code == 3 && answers == 0));
    // Only NOERROR (or NXDOMAIN with an alias in its answer) tells that the name exists.
    if (result.kind == LookupResult::Address || result.kind == LookupResult::NoAddress)
        FUZZ_CHECK(code == 0 || (code == 3 && answers > 0));
    if (result.kind == LookupResult::Address)
        FUZZ_CHECK(code == 0 && !result.address.isEmpty());
    // A reply, however broken, is never a time-out: that is the resolver's to say.
    FUZZ_CHECK(result.kind != LookupResult::TimedOut);
    return 0;
}
