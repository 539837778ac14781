/*
 * Hashes and checks passwords with libsodium's Argon2 hash strings, and checks an employee's
 * sign-in against the stored hash. libsodium is initialised before every use. A file-level flag
 * switches hashing to the library's minimum cost; hash() reads it on each call.
 */
#include "data/PasswordHash.h"

#include "data/SqlExec.h"

#include <sodium.h>
#include <stdexcept>

namespace
{
bool g_minimal = false;

void ensureSodium()
{
    // The static runs sodium_init once. Later calls only reread its result and throw again if it
    // failed.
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
    // The cost is written into the hash string itself, so verify() accepts hashes made at either
    // cost.
    const auto ops = g_minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const auto mem = g_minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(out, clear.constData(), (unsigned long long)clear.size(), ops, mem) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verify(const QString &storedHash, const QString &password)
{
    ensureSodium();
    // A stored value that is empty or not in the Argon2 string form is refused before libsodium
    // sees it.
    if (storedHash.isEmpty() || !storedHash.startsWith(QLatin1String("$argon2")))
        return false;
    const QByteArray h = storedHash.toLatin1();
    const QByteArray clear = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), clear.constData(), (unsigned long long)clear.size()) == 0;
}

bool checkEmployee(QSqlDatabase db, const QString &employeeNo, const QString &password)
{
    if (employeeNo.isEmpty())
        return false;
    QSqlQuery q = execStatement(
        db, SqlStatement("SELECT EmployeeNO, Password, UserID FROM base_employees WHERE EmployeeNO = :no")
                .bind(QStringLiteral(":no"), employeeNo));
    while (q.next()) {
        // The exact string comparison skips rows that matched only by letter case. A row whose
        // UserID is NULL never signs in.
        if (q.value(0).toString() == employeeNo && !q.value(2).isNull() &&
            verify(q.value(1).toString(), password))
            return true;
    }
    return false;
}

void useMinimalCostForTests()
{
    g_minimal = true;
}

} // namespace PasswordHash
