#pragma once
// Rewrites the formatted-print calls of a piece of C source into the
// program's own style, where output is gathered in a text variable:
// printf("n=%d", n); becomes sScreenOut=sScreenOut & " n= nd" followed by
// blanks where the parentheses and the ";" stood, and fprintf(fp, ...) or
// sprintf(buf, ...) append to fp or buf instead. Each argument takes the
// place of one "%" sign of the format, in order (the conversion letters stay).

#include <string>

namespace korvi {

class clsPrintPostProcess {
public:
    // Rewrites sFunction in place; a text without "printf" is left as it is.
    void DoPrintF(std::string& sFunction) const;
};

}  // namespace korvi
