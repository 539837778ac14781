#pragma once

#include <QString>

// Passwords are kept as Argon2id hashes; comparison stays exact and case-sensitive.
namespace PasswordHash
{
QString hash(const QString &password);
bool verify(const QString &storedHash, const QString &password);
// Tests hash thousands of users: the smallest cost keeps them quick. Never used by the program.
void useMinimalCostForTests();
} // namespace PasswordHash
