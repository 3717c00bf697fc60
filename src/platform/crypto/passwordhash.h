#pragma once

#include <QString>

// Operator passwords are kept as salted, slow, memory-hard hashes (Argon2id in the self-describing text form
// "$argon2id$v=19$m=…,t=…,p=…$salt$hash"), never as the password itself. The cost is fixed here for the
// program; a stored hash carries its own cost, so hashes made at another cost still verify.
namespace crypto {

// A new hash of password with a fresh random salt. Throws std::runtime_error when the hash cannot be made
// (not enough memory).
QString hashPassword(const QString& password);
// True when stored is a hash of password. A stored value that is no hash (empty, NULL, a plain password)
// never matches.
bool verifyPassword(const QString& stored, const QString& password);
// True when stored has the form of a hash made by hashPassword.
bool isPasswordHash(const QString& stored);

}  // namespace crypto
