// Number texts of the settings dialog: the "##" digit pattern of the track box, the settings file's
// number form, and the typed track's number test and conversion.
#pragma once

#include <cstdint>
#include <string>

// "##": the digits without leading zeros, a minus sign for a negative number, empty for 0.
std::string DigitPattern(std::int32_t value);

// The settings file's number form: one blank before zero and positive numbers, "-" before negative.
std::string NumberText(std::int32_t value);

// The locale-aware number test: blanks, an optional sign, digits with an optional decimal separator,
// an optional exponent, blanks. True and the value when the text is such a number; the empty text
// (or only blanks) is not a number.
bool ParseNumber(const std::string& text, char decimal_separator, double& value);

// Nearest whole number, halves to the even one.
double RoundHalfEven(double value);

// The typed track for the settings file: a number rounded halves-to-even when it fits 16 bits
// (-32768..32767); any other text, and a number outside that range, gives 0.
std::int16_t TrackFromText(const std::string& text, char decimal_separator);
