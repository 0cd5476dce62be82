#pragma once

#include "zellogic_global.h"

#include <QString>

// Texts that many phones of an account carry alike (machine room, fee, spec,
// ROM, status) are kept once for the life of the program, as static string
// data like a string literal's. Copying a kept text counts no reference: the
// device model copies each phone's record into the selection and into the
// operated set, and on a phone list of thousands every counted reference is
// a locked increment of its own.
//
// The store is bounded (kMaxTexts texts, kMaxChars characters in all, none
// longer than kMaxLength): past it, keep() hands the text back as it is. Safe
// from any thread.
namespace ZELKeptTexts {

constexpr int kMaxTexts = 1024;
constexpr int kMaxChars = 64 * 1024;
constexpr int kMaxLength = 512;

// A text equal to `text`, kept; `text` itself when it cannot be kept.
ZELLOGIC_EXPORT QString keep(const QString &text);

// Whether `text` is static data: kept here, or a literal (the empty text too).
ZELLOGIC_EXPORT bool isKept(const QString &text);

} // namespace ZELKeptTexts
