/*
 * Builds, throws and catches the program's run-time errors. The raising functions differ in two
 * ways: whether the text comes from the standard table or the caller, and whether the error is
 * marked as a refusal. On the catching side a step is run as a callback, and a RunError it throws
 * becomes either a CaughtError value or a yes/no answer. Such a value can be thrown again later
 * with its number, texts, context and refusal mark intact. The only state that outlives a call is
 * the constant text table.
 */
#include "foundation/RunError.h"

#include <algorithm>
#include <map>

#include "foundation/CatchError.h"

namespace korvi {

// Leaves the context empty and the refusal mark false, so an error built directly counts as
// unexpected. The strings are taken by value and moved into place, which spares a second copy when
// the caller passes temporaries.
RunError::RunError(int number, std::string source, std::string description)
    : number_(number),
      source_(std::move(source)),
      description_(std::move(description)) {}

// The one place here that sets the refusal mark. The constructor offers no parameter for it, so a
// refusal can't come about by passing a wrong argument.
RunError RunError::Refusal(int number, std::string source, std::string description) {
    RunError error(number, std::move(source), std::move(description));
    error.refusal_ = true;
    return error;
}

// Looks the number up in the table; a number without an entry gets the general sentence at the
// end. So 53 gives "File not found", while 56, which has no entry, gives "Application-defined or
// object-defined error".
std::string StandardErrorText(int number) {
    // Built once, on the first call, and only read afterwards, so concurrent callers need no lock.
    // Should a number be entered twice, the map keeps the first entry and drops the later one
    // without notice.
    static const std::map<int, const char*> texts = {
        {3, "Return without GoSub"},
        {5, "Invalid procedure call or argument"},
        {6, "Overflow"},
        {7, "Out of memory"},
        {9, "Subscript out of range"},
        {10, "This array is fixed or temporarily locked"},
        {11, "Division by zero"},
        {13, "Type mismatch"},
        {14, "Out of string space"},
        {16, "Expression too complex"},
        {17, "Can't perform requested operation"},
        {18, "User interrupt occurred"},
        {20, "Resume without error"},
        {28, "Out of stack space"},
        {35, "Sub or Function not defined"},
        {47, "Too many DLL application clients"},
        {48, "Error in loading DLL"},
        {49, "Bad DLL calling convention"},
        {51, "Internal error"},
        {52, "Bad file name or number"},
        {53, "File not found"},
        {54, "Bad file mode"},
        {55, "File already open"},
        {57, "Device I/O error"},
        {58, "File already exists"},
        {59, "Bad record length"},
        {61, "Disk full"},
        {62, "Input past end of file"},
        {63, "Bad record number"},
        {67, "Too many files"},
        {68, "Device unavailable"},
        {70, "Permission denied"},
        {71, "Disk not ready"},
        {74, "Can't rename with different drive"},
        {75, "Path/File access error"},
        {76, "Path not found"},
        {91, "Object variable or With block variable not set"},
        {92, "For loop not initialized"},
        {93, "Invalid pattern string"},
        {94, "Invalid use of Null"},
        {97, "Can't call Friend procedure on an object that is not an instance of the defining class"},
        {98, "A property or method call cannot include a reference to a private object, either as an argument or "
             "as a return value"},
        {282, "Can't open DDE channel"},
        {285, "Foreign application won't perform DDE method or operation"},
        {286, "Timeout while waiting for DDE response"},
        {287, "User pressed Escape key during DDE operation"},
        {288, "Destination is busy"},
        {289, "Data not provided in DDE operation"},
        {290, "Data in wrong format"},
        {291, "Foreign application quit"},
        {292, "DDE conversation closed or changed"},
        {293, "DDE method invoked with no channel open"},
        {294, "Invalid DDE Link format"},
        {295, "Message queue filled; DDE message lost"},
        {296, "PasteLink already performed on this control"},
        {297, "Can't set LinkMode; invalid LinkTopic"},
        {321, "Invalid file format"},
        {322, "Can't create necessary temporary file"},
        {325, "Invalid format in resource file"},
        {340, "Control array element does not exist"},
        {341, "Invalid control array index"},
        {342, "Not enough room to allocate control array"},
        {343, "Object not an array"},
        {344, "Must specify index for object array"},
        {360, "Object already loaded"},
        {361, "Can't load or unload this object"},
        {380, "Invalid property value"},
        {381, "Invalid property array index"},
        {382, "Set not supported at runtime"},
        {383, "Set not supported (read-only property)"},
        {385, "Need property array index"},
        {387, "Set not permitted"},
        {393, "Get not supported at runtime"},
        {394, "Get not supported (write-only property)"},
        {400, "Form already displayed; can't show modally"},
        {401, "Can't show non-modal form when modal form is displayed"},
        {402, "Must close or hide topmost modal form first"},
        {419, "Permission to use object denied"},
        {422, "Property not found"},
        {423, "Property or method not found"},
        {424, "Object required"},
        {429, "ActiveX component can't create object"},
        {430, "Class does not support Automation or does not support expected interface"},
        {438, "Object doesn't support this property or method"},
        {440, "Automation error"},
        {445, "Object doesn't support this action"},
        {446, "Object doesn't support named arguments"},
        {447, "Object doesn't support current locale setting"},
        {448, "Named argument not found"},
        {449, "Argument not optional"},
        {450, "Wrong number of arguments or invalid property assignment"},
        {451, "Property let procedure not defined and property get procedure did not return an object"},
        {452, "Invalid ordinal"},
        {453, "Specified DLL function not found"},
        {454, "Code resource not found"},
        {455, "Code resource lock error"},
        {457, "This key is already associated with an element of this collection"},
        {459, "Object or class does not support the set of events"},
        {460, "Invalid clipboard format"},
        {461, "Method or data member not found"},
        {462, "The remote server machine does not exist or is unavailable"},
        {463, "Class not registered on local machine"},
        {480, "Can't create AutoRedraw image"},
        {481, "Invalid picture"},
        {482, "Printer error"},
        {483, "Printer driver does not support specified property"},
        {484, "Problem getting printer information from the system. Make sure the printer is set up correctly"},
        {485, "Invalid picture type"},
        {486, "Can't print form image to this type of printer"},
        {520, "Can't empty Clipboard"},
        {521, "Can't open Clipboard"},
        {735, "Can't save file to TEMP"},
        {744, "Search text not found"},
        {746, "Replacements too long"},
        {32755, "Cancel was selected."},
    };
    if (auto it = texts.find(number); it != texts.end()) return it->second;
    return "Application-defined or object-defined error";
}

void RaiseError(int number, const std::string& source) {
    throw RunError(number, source, StandardErrorText(number));
}

// The description is used exactly as given, even when empty; the standard text is not put in its
// place.
void RaiseError(int number, const std::string& source, const std::string& description) {
    throw RunError(number, source, description);
}

void RaiseError(int number, const std::string& source, const std::string& description, const std::string& context) {
    // setContext returns a reference to the temporary, which lives until the end of this
    // expression; throw copies the error from it, context included.
    throw RunError(number, source, description).setContext(context);
}

// Takes no default text: a refusal has to explain itself, so there is no form with a number alone.
void Refuse(int number, const std::string& source, const std::string& description) {
    throw RunError::Refusal(number, source, description);
}

void Refuse(int number, const std::string& source, const std::string& description, const std::string& context) {
    throw RunError::Refusal(number, source, description).setContext(context);
}

// Throws a new RunError built from the stored values, so it can be called long after the original
// handler has ended, where a bare throw would no longer work.
void RaiseAgain(const CaughtError& error) {
    // The mark has to be chosen at construction, since RunError has no public setter for it. Going
    // through RaiseError instead would turn a refusal into an unexpected error.
    RunError again = error.refusal ? RunError::Refusal(error.number, error.source, error.description)
                                   : RunError(error.number, error.source, error.description);
    throw again.setContext(error.context);
}

// Source, description and context are all strings, so swapping two of them here could compile
// unnoticed; keep the order in step with the fields of CaughtError.
CaughtError Caught(const RunError& error) {
    return CaughtError{error.number(), error.source(), error.description(), error.context(), error.isRefusal()};
}

// An empty result means the step ran to its end. Only RunError is caught: other exceptions, such
// as std::bad_alloc, pass through to the caller. Whatever the step did before it failed stays
// done.
std::optional<CaughtError> CatchRunError(const std::function<void()>& step) {
    try {
        step();
        return std::nullopt;
    } catch (const RunError& error) {
        return Caught(error);
    }
}

// True when the step was cut short by one of the listed numbers, false when it completed. With
// {53, 76}, error 53 returns true and error 70 travels on to the caller. Only the number is
// compared, so a refusal carrying a listed number is absorbed as well.
bool StoppedOnError(std::initializer_list<int> numbers, const std::function<void()>& step) {
    try {
        step();
        return false;
    } catch (const RunError& error) {
        // The bare throw passes on the same error object, with its context and refusal mark, and
        // needs no rebuilding as in RaiseAgain. With an empty list every RunError leaves this way.
        if (std::find(numbers.begin(), numbers.end(), error.number()) == numbers.end()) throw;
        return true;
    }
}

}  // namespace korvi
