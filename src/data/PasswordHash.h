#pragma once

#include <QSqlDatabase>
#include <QString>

// Passwords are kept as Argon2id hashes; comparison stays exact and case-sensitive.
namespace PasswordHash
{
QString hash(const QString &password);
bool verify(const QString &storedHash, const QString &password);
// Whether the employee of exactly this number may sign in with this password: a user id and a matching
// hash. The number column compares without regard to case, so the number is compared here. Throws
// DbError when the employee cannot be read.
bool checkEmployee(QSqlDatabase db, const QString &employeeNo, const QString &password);
// Tests hash thousands of users: the smallest cost keeps them quick. Never used by the program.
void useMinimalCostForTests();
} // namespace PasswordHash
