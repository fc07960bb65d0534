#pragma once

#include <QByteArray>

#include <optional>

// Sets one environment variable, or unsets it for nullptr, for the life of
// the object, then puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value)
        : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    std::optional<QByteArray> m_old;
};

// The user's locale pinned through LC_ALL, which the C library, ICU and the
// engine's idea of the user's locale all read before anything else.
class LocaleScope : public ScopedEnv {
public:
    explicit LocaleScope(const char *name)
        : ScopedEnv("LC_ALL", name)
    {
    }
};
