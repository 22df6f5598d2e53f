#pragma once
#include <gtest/gtest.h>

#include <QTest>

// Waits, with the event loop running, until the condition holds or `ms` have passed, then
// asserts it as GoogleTest does: a failure fails the test. (Qt Test's own QTRY_ macros only
// return from the test function on a failure, which GoogleTest counts as passed.)
#define ASSERT_EVENTUALLY(condition, ms)                                        \
    do {                                                                        \
        (void)QTest::qWaitFor([&]() -> bool { return bool(condition); }, (ms)); \
        ASSERT_TRUE(condition);                                                 \
    } while (0)

#define ASSERT_EVENTUALLY_EQ(actual, expected, ms)                                     \
    do {                                                                               \
        (void)QTest::qWaitFor([&]() -> bool { return (actual) == (expected); }, (ms)); \
        ASSERT_EQ(actual, expected);                                                   \
    } while (0)
