#include "data/PasswordHash.h"

#include <sodium.h>
#include <stdexcept>

namespace
{
bool g_minimal = false;

void ensureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}
} // namespace

namespace PasswordHash
{

QString hash(const QString &password)
{
    ensureSodium();
    const QByteArray clear = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const auto ops = g_minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const auto mem = g_minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(out, clear.constData(), (unsigned long long)clear.size(), ops, mem) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verify(const QString &storedHash, const QString &password)
{
    ensureSodium();
    if (storedHash.isEmpty() || !storedHash.startsWith(QLatin1String("$argon2")))
        return false;
    const QByteArray h = storedHash.toLatin1();
    const QByteArray clear = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), clear.constData(), (unsigned long long)clear.size()) == 0;
}

void useMinimalCostForTests()
{
    g_minimal = true;
}

} // namespace PasswordHash
