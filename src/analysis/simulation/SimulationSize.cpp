/*
 * Estimates how much a simulation will write and decides whether it may start. The estimate is
 * compared with the free disk space and the memory, which the caller passes in, so the decision
 * itself does not query the machine. A run that fits both but is large is left to the user.
 */
#include "analysis/simulation/SimulationSize.h"

#include <cmath>
#include <filesystem>

#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/WinAPI.h"

namespace korvi::analysis::simulation {

namespace {

// The widest name evolver gives a sequence, with the blanks after it, and a
// set's header line with the blank lines around it.
constexpr double kNameBytes = 12;
constexpr double kHeaderBytes = 24;

std::string RunText(std::int32_t lNumSeq, std::int32_t lSeqLen, std::int32_t lNumSet) {
    return std::to_string(lNumSet) + " data sets of " + std::to_string(lNumSeq) + " sequences of " +
           std::to_string(lSeqLen) + " sites";
}

}  // namespace

double SimulationOutputBytes(SimuType type, std::int32_t lNumSeq, std::int32_t lSeqLen, std::int32_t lNumSet) {
    // The sums are done in double because a product such as sets times sequences times sites can
    // easily pass the range of 32 bits.
    const double letters = lSeqLen;
    const double group = type == SimuType::Codon ? 3 : 10;
    // Each group costs one extra byte and the line end another. For 100 nucleotides that is 12 +
    // 100 + 10 + 1 = 123 bytes, so one set of 2 sequences comes to 24 + 246 = 270.
    const double line = kNameBytes + letters + std::ceil(letters / group) + 1;
    return static_cast<double>(lNumSet) * (kHeaderBytes + static_cast<double>(lNumSeq) * line);
}

SimulationRoom MachineRoom() {
    SimulationRoom room;
    room.tempFolder = GetTempDir();
    std::error_code failed;
    const std::filesystem::space_info space = std::filesystem::space(room.tempFolder, failed);
    // A folder whose space cannot be read counts as full, so the size check refuses the run. The
    // error code form of the call reports this without throwing.
    room.freeDisk = failed ? 0 : static_cast<double>(space.available);
    room.memory = MachineMemory();
    return room;
}

bool ConfirmSimulationSize(SimuType type, std::int32_t lNumSeq, std::int32_t lSeqLen, std::int32_t lNumSet,
                           const SimulationRoom& room) {
    const double bytes = SimulationOutputBytes(type, lNumSeq, lSeqLen, lNumSet);
    const std::string expected =
        "The simulation of " + RunText(lNumSeq, lSeqLen, lNumSet) + " would write about " + ByteSizeText(bytes);
    const std::string fewer = " Please simulate fewer or shorter data sets.";
    if (bytes > room.freeDisk)
        Refuse(errnum::DiskFull, "Simulation",
               expected + ", more than the " + ByteSizeText(room.freeDisk) + " free in the temporary folder " +
                   room.tempFolder + "." + fewer);
    if (bytes > room.memory)
        Refuse(errnum::OutOfMemory, "Simulation",
               expected + ", more than the " + ByteSizeText(room.memory) +
                   " of memory that must hold the simulated sequences." + fewer);
    // Exactly 1e9 bytes still starts without a question; above that, any answer but Yes stops the
    // run.
    if (bytes <= kSimulationAskAbove) return true;
    return host().message(expected + " into the temporary folder " + room.tempFolder +
                              " and hold as much in memory. Do you want to go on?",
                          MsgButtons::YesNo, MsgIcon::Question, "Simulation") == MsgResult::Yes;
}

}  // namespace korvi::analysis::simulation
