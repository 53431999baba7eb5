/*
 * Holds the calculator's fixed texts and hands them out through one function that fills four
 * strings of the caller. Three of them come whole from Lines, which ends every row with CR LF; the
 * function help gets one more sentence afterwards. The examples describe the syntax that cCalc
 * parses, so a change of operators or of call rules there has to be followed here.
 */
#include "calc/CalcHelp.h"

#include <initializer_list>

namespace korvi::calc {

namespace {

// The lines, each followed by CR LF.
std::string Lines(std::initializer_list<const char*> lines) {
    // An empty entry becomes a blank row, and the result ends with CR LF after its last row too.
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\r\n";
    return text;
}

}  // namespace

// The four strings are assigned, not extended, so whatever they held before is replaced.
void BuildHelpTexts(std::string& initText, std::string& mathHelpText, std::string& assignHelpText,
                    std::string& funcHelpText) {
    // In the root examples the degree stands on the left: 2}4 is 4 to the power 1/2, which is 2,
    // and 4}16 is 16 to the power 1/4, also 2.
    initText = Lines({
        "Versatile command line calculator:",
        "",
        "Just type in any sensible mathematical expressions below and the result will be displayed in this window.",
        "",
        "Some valid expressions are shown below. If you need more help, click the help menu.",
        "",
        "9*2+2",
        "5*(1+2)",
        "2}4    //  the square root of 4",
        "4}16",
        "5!     // factorial of 5, or 1x2x3x4x5, or 120.",
        "5%2    // Modula, returns 1",
        "1>2    // returns 0, for false",
        "5==2     // returns 0, for false",
        "a:=1;b:=2;a+b",
    });
    // The doubled backslash is C++ escaping; the user sees 5\2, the whole-number division.
    mathHelpText = Lines({
        "9*2+2",
        "5*(1+2)",
        "(-4)` = 4    // The symbol ` returns the ABSOLUTE value of x.",
        "4.5# = 4   // The symbol # returns the integer part of x.",
        "2}4    //  the square root of 4",
        "n}x    // returns the nth root of x.",
        "5!     // factorial of 5, or 1x2x3x4x5, or 120.",
        "0!     // 1 by definition.",
        "5%2    // Modula, returns 1",
        "5\\2    // integer division, returns 2",
        "5~7    // 5 XOR 7",
        "5&7    // 5 AND 7",
        "5|7    // 5 OR 7",
        "1>2    // returns 0, for false",
        "1<>2     // returns 1, for true",
        "5==2     // returns 0, for false",
    });
    // The last example holds three statements, and the calculator answers with a row for each: A =
    // 1, B = 2 and a+b = 3. Assigned names come back in upper case, while an expression is
    // repeated as typed.
    assignHelpText = Lines({
        "Variable name should follow these rules:",
        "        first character must be either @ or A-Z",
        "        subsequent characters can be anything but spaces or",
        "        operators (numbers or commas are legal, as are underscores, but",
        "        A^TEST would be a to the power of test.",
        "",
        "A:=10",
        "A:=10*2",
        "A:=sqrt[9] ",
        "A:=A*2",
        "a:=1;b:=2;a+b",
    });
    // The figure for area[10] follows from the default: 22/7 * 10^2 is 314.2857, given here
    // rounded to 314.29. In area[,10] the text before the comma is empty, which makes the first
    // parameter take its default.
    funcHelpText = Lines({
        "square[x]:=x^2",
        "square[10] would return 100.",
        "square[n] would return 4 if n were equal to 2",
        "square[1+5] would return 36 and",
        "square[square[2]] would return 16, and is an example of the nesting that",
        "is possible with functions.",
        "In the definition of the function, one can assign parameter defaults.",
        "That is, one can supply values for the parameters that are used as a",
        "default value if that parameter is not supplied in the call.",
        "area[radius,pi:(22/7)]:=pi*radius^2",
        "As it stands, suppose someone were to then call the function like this:",
        "area[10]",
        "This would return 314.29, using the default of 22/7 for pi, which is a",
        "rough approximation.  However, if a stickler were to come along and",
        "demand a more accurate value for pi, he could supply the missing",
        "parameter:",
        "area[10,3.14159]",
        "and the function would use this value for pi rather than the default.",
        "Note that when the default parameter is at the END of the paremeter list",
        "in the function definition, there is no need for a placeholder.  In",
        "other locations, one is required:",
        "area[pi:22/7,radius]:=pi*radius^2",
        "Now, to call this using the default value for pi, one would have to do",
        "this:",
        "area[,10]",
    });
    // Added outside Lines, so this text ends with the sentence itself and without CR LF.
    funcHelpText += "The comma ',' serves as a place holder for the missing parameter.";
}

}  // namespace korvi::calc
