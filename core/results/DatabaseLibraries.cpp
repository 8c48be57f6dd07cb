// SPDX-License-Identifier: GPL-3.0-or-later
// The calls the stores make straight into the PostgreSQL and SQLite client libraries, resolved
// when first made instead of at every start of the program. Linked, the PostgreSQL client alone
// brings two dozen libraries (TLS, Kerberos, LDAP) and 6 MB into a quiz that keeps no results or
// keeps them locally. When these run, Qt's driver for the same database has usually loaded the
// library already.

#include "core/runtime/Failures.h"

#include <QCoreApplication>
#include <dlfcn.h>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// Defines libpq and SQLite functions under their own names, so that callers link against these and
// the libraries are opened only when first needed. A call enters a forwarder, whose static local
// takes the address from resolved; that takes the handle from postgres or sqlite, and they take it
// from library. Handles and addresses are kept for the life of the process, and no handle is
// closed, so the addresses stay valid. A library or function that is not found comes out of the
// call as an Exception, which callers of these C functions must expect.
void* library(const char* soname)
{
    // RTLD_NOW binds all functions here, so a dependency that does not fit fails at once, with a
    // text from dlerror, and not in the middle of a later call. RTLD_GLOBAL offers the symbols to
    // libraries loaded afterwards. If the library is already in the process, dlopen returns that
    // same copy.
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_GLOBAL);
    if (!handle)
        throw Exception(QCoreApplication::translate("Results", "Не загрузить %1: %2")
                            .arg(QString::fromLatin1(soname), QString::fromLocal8Bit(::dlerror())));
    return handle;
}

// The static is set once, and threads making the first call together wait for one of them to
// finish it. If library throws, the static stays unset and the next call tries again.
void* postgres()
{
    // The name carries the library's binary interface number, which has to fit the libpq-fe.h this
    // is compiled with.
    static void* const handle = library("libpq.so.5");
    return handle;
}

// Kept apart from postgres, so that a program working only with SQLite never opens libpq.
void* sqlite()
{
    static void* const handle = library("libsqlite3.so.0");
    return handle;
}

// Function is a function type, such as int(const PGresult*), which the macro puts together from
// the result and the parameter list. Looking in the given handle finds the library's function; a
// search of the whole program could find the forwarder of the same name, which would then call
// itself.
template <typename Function> Function* resolved(void* handle, const char* name)
{
    void* address = ::dlsym(handle, name);
    // A function absent from an installed library is noticed when it is first called, not when the
    // library is opened, so the rest of that library stays usable.
    if (!address)
        throw Exception(QCoreApplication::translate("Results", "Нет %1 в библиотеке базы данных")
                            .arg(QString::fromLatin1(name)));
    return reinterpret_cast<Function*>(address);
}

} // namespace

// Each forwards to the library's own function of the same name, found once.
#define QUIZ_FORWARD(handle, result, name, parameters, arguments)                                            \
    extern "C" result name parameters                                                                        \
    {                                                                                                        \
        static auto* const real = resolved<result parameters>(handle(), #name);                              \
        return real arguments;                                                                               \
    }

// Each entry gives the handle's function, the result, the name, the parameters and the arguments
// to pass on. The parentheses keep the commas of a list within one macro argument. The library's
// header declares the same C function, so an entry with other parameter types does not compile.
// Returning a void call is allowed in C++, so functions without a result use the same macro.
QUIZ_FORWARD(postgres, PQconninfoOption*, PQconninfoParse, (const char* conninfo, char** errmsg),
             (conninfo, errmsg))
QUIZ_FORWARD(postgres, void, PQconninfoFree, (PQconninfoOption * options), (options))
QUIZ_FORWARD(postgres, void, PQfreemem, (void* ptr), (ptr))
QUIZ_FORWARD(postgres, PGresult*, PQexec, (PGconn * conn, const char* query), (conn, query))
QUIZ_FORWARD(postgres, ExecStatusType, PQresultStatus, (const PGresult* res), (res))
QUIZ_FORWARD(postgres, char*, PQerrorMessage, (const PGconn* conn), (conn))
QUIZ_FORWARD(postgres, int, PQntuples, (const PGresult* res), (res))
QUIZ_FORWARD(postgres, char*, PQgetvalue, (const PGresult* res, int row, int column), (res, row, column))
QUIZ_FORWARD(postgres, int, PQgetlength, (const PGresult* res, int row, int column), (res, row, column))
QUIZ_FORWARD(postgres, int, PQgetisnull, (const PGresult* res, int row, int column), (res, row, column))
QUIZ_FORWARD(postgres, void, PQclear, (PGresult * res), (res))
QUIZ_FORWARD(postgres, PGconn*, PQconnectStartParams,
             (const char* const* keywords, const char* const* values, int expandDbname),
             (keywords, values, expandDbname))
QUIZ_FORWARD(postgres, PostgresPollingStatusType, PQconnectPoll, (PGconn * conn), (conn))
QUIZ_FORWARD(postgres, ConnStatusType, PQstatus, (const PGconn* conn), (conn))
QUIZ_FORWARD(postgres, int, PQsocket, (const PGconn* conn), (conn))
QUIZ_FORWARD(postgres, PGVerbosity, PQsetErrorVerbosity, (PGconn * conn, PGVerbosity verbosity),
             (conn, verbosity))
QUIZ_FORWARD(postgres, int, PQconnectionNeedsPassword, (const PGconn* conn), (conn))
QUIZ_FORWARD(postgres, void, PQfinish, (PGconn * conn), (conn))
QUIZ_FORWARD(postgres, int, PQsetnonblocking, (PGconn * conn, int arg), (conn, arg))
QUIZ_FORWARD(postgres, int, PQenterPipelineMode, (PGconn * conn), (conn))
QUIZ_FORWARD(postgres, int, PQpipelineSync, (PGconn * conn), (conn))
QUIZ_FORWARD(postgres, int, PQflush, (PGconn * conn), (conn))
QUIZ_FORWARD(postgres, int, PQconsumeInput, (PGconn * conn), (conn))
QUIZ_FORWARD(postgres, int, PQisBusy, (PGconn * conn), (conn))
QUIZ_FORWARD(postgres, PGresult*, PQgetResult, (PGconn * conn), (conn))
QUIZ_FORWARD(postgres, int, PQsendQueryParams,
             (PGconn * conn, const char* command, int nParams, const Oid* paramTypes,
              const char* const* paramValues, const int* paramLengths, const int* paramFormats,
              int resultFormat),
             (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat))
QUIZ_FORWARD(postgres, int, PQsendPrepare,
             (PGconn * conn, const char* stmtName, const char* query, int nParams, const Oid* paramTypes),
             (conn, stmtName, query, nParams, paramTypes))
QUIZ_FORWARD(postgres, int, PQsendQueryPrepared,
             (PGconn * conn, const char* stmtName, int nParams, const char* const* paramValues,
              const int* paramLengths, const int* paramFormats, int resultFormat),
             (conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat))
QUIZ_FORWARD(postgres, char*, PQresultErrorField, (const PGresult* res, int fieldcode), (res, fieldcode))
QUIZ_FORWARD(postgres, char*, PQresultErrorMessage, (const PGresult* res), (res))
QUIZ_FORWARD(postgres, char*, PQcmdStatus, (PGresult * res), (res))
QUIZ_FORWARD(postgres, PGconn*, PQconnectdb, (const char* conninfo), (conninfo))
QUIZ_FORWARD(postgres, char*, PQport, (const PGconn* conn), (conn))
QUIZ_FORWARD(postgres, char*, PQescapeLiteral, (PGconn * conn, const char* str, size_t len), (conn, str, len))
QUIZ_FORWARD(postgres, char*, PQescapeIdentifier, (PGconn * conn, const char* str, size_t len),
             (conn, str, len))

QUIZ_FORWARD(sqlite, int, sqlite3_prepare_v2,
             (sqlite3 * db, const char* sql, int bytes, sqlite3_stmt** statement, const char** tail),
             (db, sql, bytes, statement, tail))
QUIZ_FORWARD(sqlite, int, sqlite3_step, (sqlite3_stmt * statement), (statement))
QUIZ_FORWARD(sqlite, int, sqlite3_finalize, (sqlite3_stmt * statement), (statement))
QUIZ_FORWARD(sqlite, const char*, sqlite3_errmsg, (sqlite3 * db), (db))
QUIZ_FORWARD(sqlite, int, sqlite3_column_int, (sqlite3_stmt * statement, int column), (statement, column))
QUIZ_FORWARD(sqlite, int, sqlite3_column_bytes, (sqlite3_stmt * statement, int column), (statement, column))
QUIZ_FORWARD(sqlite, const unsigned char*, sqlite3_column_text, (sqlite3_stmt * statement, int column),
             (statement, column))
QUIZ_FORWARD(sqlite, int, sqlite3_column_type, (sqlite3_stmt * statement, int column), (statement, column))
QUIZ_FORWARD(sqlite, int, sqlite3_reset, (sqlite3_stmt * statement), (statement))
QUIZ_FORWARD(sqlite, int, sqlite3_bind_text,
             (sqlite3_stmt * statement, int index, const char* text, int bytes, void (*destructor)(void*)),
             (statement, index, text, bytes, destructor))
