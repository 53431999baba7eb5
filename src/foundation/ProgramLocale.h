#pragma once
// The C library's locale of the program: the user's in every category (the
// names of days and months in a report's date, the terminal's characters),
// but numbers in the C locale, so that "." is the decimal sign of every
// number read or written whatever the user's locale. Case and character
// classes of keywords, extensions and names do not follow the locale either:
// they are compared in ASCII (foundation/AsciiCase.h, UpperAscii in StrUtil.h).
//
// The window system's library takes the user's locale for itself when it
// starts (and then makes the character type UTF-8 when the user's is not);
// this keeps that choice and takes the user's locale only when nothing has
// taken it yet, as in a program without windows. Call it once the
// application object exists, and again if another one is made.

namespace korvi {

void UseProgramLocale();

}  // namespace korvi
