#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Turns fuzzer bytes into texts. Pairs of bytes become UTF-16 code units, so lone surrogates and every other
// code unit reach the code under test, not only what valid UTF-8 can say.
class FuzzInput final
{
public:
    FuzzInput(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    bool empty() const { return m_pos >= m_size; }

    uint8_t byte()
    {
        return m_pos < m_size ? m_data[m_pos++] : 0;
    }

    // A text of code units up to the next 0x0000 unit or the end of the input.
    QString text()
    {
        QString result;
        while (m_pos + 1 < m_size) {
            const char16_t unit = char16_t(m_data[m_pos] | (m_data[m_pos + 1] << 8));
            m_pos += 2;
            if (unit == 0)
                break;
            result += QChar(unit);
        }
        if (m_pos + 1 == m_size)
            ++m_pos;
        return result;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Reports a broken property and stops the fuzzer with a crash it records.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);                     \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)
