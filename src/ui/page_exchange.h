#pragma once
#include <QLineEdit>

// Moving values between fields and data, with the messages every page uses. On a failure the
// message is shown, the focus goes to the field and the function returns false.

// Reads a signed decimal integer from the field's first 63 characters (leading blanks skipped,
// anything after the number ignored): "Please enter an integer." when it does not start with one.
// A number too large even for 64 bits reads as the largest (or smallest) one, so that the range
// check names the bounds.
bool ExchangeIntFromField(QLineEdit* field, long long& value);

// "Please enter an integer between %1 and %2." when the value lies outside.
bool CheckIntRange(QLineEdit* field, long long value, int low, int high);

// "Please enter no more than %1 characters." when the field holds more than `limit`.
bool CheckMaxChars(QLineEdit* field, int limit);
