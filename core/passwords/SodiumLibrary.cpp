// SPDX-License-Identifier: GPL-3.0-or-later
// The calls into libsodium, resolved when first made instead of at every start of the program:
// only the editor's password check and the password command need it, and the quiz's first window
// does not wait for it.

#include "core/runtime/Failures.h"

#include <QCoreApplication>
#include <cstring>
#include <dlfcn.h>
#include <sodium.h>

namespace {

constexpr char kSoname[] = "libsodium.so.23";

void* sodium() noexcept
{
    static void* const handle = ::dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

template <typename Function> Function* resolved(const char* name)
{
    void* address = sodium() ? ::dlsym(sodium(), name) : nullptr;
    if (!address)
        throw Exception(
            QCoreApplication::translate("PasswordCheck", "Не запускается библиотека паролей (%1): %2")
                .arg(QString::fromLatin1(kSoname), QString::fromLocal8Bit(::dlerror())));
    return reinterpret_cast<Function*>(address);
}

} // namespace

// The library missing or broken reads as the library failing to start.
extern "C" int sodium_init()
{
    try {
        static auto* const real = resolved<int()>("sodium_init");
        return real();
    } catch (const Exception&) {
        return -1;
    }
}

// Each of the others runs only after sodium_init succeeded; a failure still says what is wrong.
#define QUIZ_FORWARD(result, name, parameters, arguments)                                                    \
    extern "C" result name parameters                                                                        \
    {                                                                                                        \
        static auto* const real = resolved<result parameters>(#name);                                        \
        return real arguments;                                                                               \
    }

QUIZ_FORWARD(int, crypto_pwhash_str_verify,
             (const char* str, const char* passwd, unsigned long long passwdlen), (str, passwd, passwdlen))
QUIZ_FORWARD(int, crypto_pwhash_str,
             (char* out, const char* passwd, unsigned long long passwdlen, unsigned long long opslimit,
              size_t memlimit),
             (out, passwd, passwdlen, opslimit, memlimit))
QUIZ_FORWARD(uint32_t, randombytes_uniform, (const uint32_t upper_bound), (upper_bound))

// Wiping needs no library: the same as libsodium's, a store the compiler may not leave out.
extern "C" void sodium_memzero(void* const pnt, const size_t len)
{
    ::explicit_bzero(pnt, len);
}
