#include "publicsuffix.h"

#include <libpsl.h>

namespace {

// The list, loaded on first use and freed at exit.
class SuffixList
{
public:
    SuffixList() : m_loaded(psl_latest(nullptr)) {}
    ~SuffixList()
    {
        if (m_loaded)
            psl_free(m_loaded);
    }
    SuffixList(const SuffixList &) = delete;
    SuffixList &operator=(const SuffixList &) = delete;

    // psl_latest falls back to the built-in list itself; psl_builtin stays for a libpsl built without one file.
    const psl_ctx_t *context() const { return m_loaded ? m_loaded : psl_builtin(); }

private:
    psl_ctx_t *m_loaded;
};

const psl_ctx_t *suffixList()
{
    static const SuffixList list;
    return list.context();
}

bool isIcannSuffix(const QByteArray &utf8)
{
    const psl_ctx_t *context = suffixList();
    // No list at all: every name's last label is its suffix.
    if (!context)
        return !utf8.contains('.');
    return psl_is_public_suffix2(context, utf8.constData(), PSL_TYPE_ICANN) != 0;
}

} // namespace

QString registrableDomain(const QString &domain)
{
    const QByteArray utf8 = domain.toLower().toUtf8();
    if (utf8.isEmpty() || utf8.startsWith('.') || utf8.endsWith('.') || utf8.contains(".."))
        return {};
    // Left to right: the first suffix that is a public one is the longest, and the label before it completes the
    // registrable domain. (Right to left would miss exceptions such as "city.kawasaki.jp" under "*.kawasaki.jp".)
    qsizetype previous = -1;
    qsizetype start = 0;
    while (true) {
        if (isIcannSuffix(utf8.mid(start)))
            return previous < 0 ? QString() : QString::fromUtf8(utf8.mid(previous));
        const qsizetype dot = utf8.indexOf('.', start);
        if (dot < 0)
            return {};
        previous = start;
        start = dot + 1;
    }
}

bool isPublicSuffix(const QString &domain)
{
    const QByteArray utf8 = domain.toLower().toUtf8();
    if (utf8.isEmpty() || utf8.startsWith('.') || utf8.endsWith('.') || utf8.contains(".."))
        return false;
    return isIcannSuffix(utf8);
}
