// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A wait that the code under test promises to end, bounded: one that outlasts the bound fails the
// test there and then, saying what hung, instead of holding the run until ctest's timeout. The
// waiting thread cannot be called back, so the test program ends at once.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <gtest/gtest.h>
#include <thread>

template <typename Wait> void waitWithin(std::chrono::seconds bound, const char* what, Wait wait)
{
    std::promise<void> done;
    std::future<void> ended = done.get_future();
    std::thread waiter([&] {
        try {
            wait();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    if (ended.wait_for(bound) != std::future_status::ready) {
        ADD_FAILURE() << what << " did not end within " << bound.count() << " s";
        std::fflush(stdout);
        std::_Exit(1);
    }
    waiter.join();
    ended.get();
}
