#include "analysis/motifs/pwm/PWMMatrix.h"

#include "analysis/motifs/pwm/PwmTexts.h"
#include "foundation/AsciiCase.h"

namespace korvi::motifs {

LetterIndex::LetterIndex(const std::string& sAlphabet) {
    for (std::size_t k = 0; k < sAlphabet.size(); ++k) {
        table_[static_cast<unsigned char>(sAlphabet[k])] = static_cast<std::uint8_t>(k);
        table_[static_cast<unsigned char>(LowerAscii(sAlphabet[k]))] = static_cast<std::uint8_t>(k);
    }
    if (sAlphabet == pwmtext::kAlphabetNuc) table_['T'] = table_['t'] = table_['U'];
}

}  // namespace korvi::motifs
