#pragma once
// Work whose memory is known before it starts says its expected size first:
// more than the machine holds is refused, a merely large size is asked about,
// so that the user never waits for a run that cannot end.

#include <string>

namespace korvi {

// A size as people read it: "512 bytes", "3.4 MB", "2.0 TB" (powers of 1000).
std::string ByteSizeText(double bytes);

// The bytes of memory of this machine.
double MachineMemory();

// Above this many bytes, work asks before it starts.
inline constexpr double kAskAboveBytes = 1e9;

// The check before work that will hold `bytes` in memory. `work` says what
// would hold them ("Comparing 3 files in pairs"), `fewer` what the user can
// ask for instead. More than `memory` is refused (error 7) naming both sizes;
// more than kAskAboveBytes asks, naming the size, whether to go on. True when
// the work may start.
bool ConfirmMemoryNeed(const std::string& source, const std::string& work, double bytes, double memory,
                       const std::string& fewer);

}  // namespace korvi
