/*
 * Builds the amino-acid class table from the class order string, and raises the error that names a
 * character outside a code table's range.
 */
#include "sequence/AAAlphabet.h"

#include <string>

#include "foundation/StrUtil.h"

namespace korvi::sequence {

std::array<std::uint8_t, 91> BuildAAIndexTable() { return LetterIndexTable<91>(kAAClassOrder, 21); }

void RefuseCodeByte(char code, const char* source) {
    Refuse(errnum::SubscriptOutOfRange, source,
           "The character " + QuotedValue(std::string(1, code)) +
               " is not a sequence code (an upper-case letter, a gap or '?'). Please correct the sequence.");
}

}  // namespace korvi::sequence
