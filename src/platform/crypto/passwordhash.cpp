/*
 * Hashes and checks operator passwords with libsodium's password-hash string functions, which put
 * salt and cost into the returned text. Each entry point first initialises the library;
 * verifyPassword rejects a stored value by its form before asking the library, so a plain or empty
 * stored password never reaches it.
 */
#include "passwordhash.h"

#include <sodium.h>

#include <stdexcept>

namespace crypto {
namespace {

void initialise() {
    // Idempotent and safe to call from any thread; fails only when no randomness can be had.
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
}

}  // namespace

QString hashPassword(const QString& password) {
    initialise();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("not enough memory to hash a password");
    // crypto_pwhash_str leaves a zero-ended ASCII string in out; fromLatin1 takes it up to that
    // zero byte.
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& stored, const QString& password) {
    if (!isPasswordHash(stored)) return false;
    initialise();
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

bool isPasswordHash(const QString& stored) {
    // The text and its zero byte must fit in crypto_pwhash_STRBYTES, hence the strict less-than.
    return stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX)) &&
           stored.size() < static_cast<qsizetype>(crypto_pwhash_STRBYTES);
}

}  // namespace crypto
