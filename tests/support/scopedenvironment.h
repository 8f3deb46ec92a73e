#pragma once

#include <QByteArray>
#include <QtGlobal>

// Sets (or, with unset(), removes) an environment variable for as long as it lives, and puts back what was there
// before, also when a failed check leaves the test function early.
class ScopedEnvironment final
{
    Q_DISABLE_COPY_MOVE(ScopedEnvironment)

public:
    ScopedEnvironment(const char *name, const QByteArray &value) : ScopedEnvironment(name) { qputenv(name, value); }
    static ScopedEnvironment unset(const char *name) { return ScopedEnvironment(name, Unset{}); }

    ~ScopedEnvironment()
    {
        if (m_wasSet)
            qputenv(m_name, m_before);
        else
            qunsetenv(m_name);
    }

private:
    struct Unset
    {
    };
    explicit ScopedEnvironment(const char *name)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_before(qgetenv(name))
    {
    }
    ScopedEnvironment(const char *name, Unset) : ScopedEnvironment(name) { qunsetenv(name); }

    const char *m_name;
    bool m_wasSet;
    QByteArray m_before;
};
