#pragma once
// Text as editors save it besides plain ASCII: after a UTF-8 byte-order
// mark, or two or four bytes to a character in either byte order, with or
// without a mark. Readers that take a user's text file read every form as
// they read the plain text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/WideText.h"

namespace korvi::test {

struct TextForm {
    std::string name;                     // as a test reports it
    std::optional<WideEncoding> encoding;  // nothing: UTF-8
    bool mark = true;
};

// The UTF-8 mark, and each wide encoding with and without its mark.
const std::vector<TextForm>& SavedTextForms();

// The ASCII text saved in the form.
std::string SavedAs(std::string_view ascii, const TextForm& form);

}  // namespace korvi::test
