// Codepage 437, the character set of the database file, and UTF-8, the character set of
// the source tables maintainers edit: conversion in both directions.
#pragma once

#include <string>
#include <string_view>

// Converts UTF-8 text to codepage 437 bytes. Every byte has one character: the graphic
// characters of the codepage stand for bytes 1 to 31 and 127, "␀" (U+2400) for byte 0.
// Control characters are refused. On failure returns false and says why in ERROR.
bool utf8_to_cp437(std::string_view utf8, std::string &out, std::string &error);

// Converts codepage 437 bytes to UTF-8, the exact inverse of utf8_to_cp437.
std::string cp437_to_utf8(std::string_view bytes);

// Upper-cases the letters of codepage 437 text that have an upper-case form in it.
std::string cp437_upper(std::string_view bytes);
