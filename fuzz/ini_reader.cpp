// Feeds arbitrary bytes to the settings-record reader. Whatever it reads must
// be written back and read again to the same record, and the stored login
// must decode without trouble.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/clsIni.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvi::IniRecord record;
    record.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (record.recentCount < 0 || static_cast<std::size_t>(record.recentCount) > record.recent.size()) std::abort();

    korvi::IniRecord again;
    if (!again.Parse(record.Bytes()) || !(again == record)) std::abort();

    (void)korvi::clsIni::UnscrambleLogin(record.ftpLogin);
    return 0;
}
