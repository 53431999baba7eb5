#pragma once
// The size of a simulation before it runs: evolver writes every data set
// into the temporary folder, and the sets are then read back into memory, so
// a run of billions of long sequences would fill the disk and the memory
// long before it ended.

#include <cstdint>
#include <string>

#include "analysis/simulation/SimuInput.h"
#include "foundation/ExpectedSize.h"

namespace korvi::analysis::simulation {

// The bytes evolver writes for lNumSet sets of lNumSeq sequences of lSeqLen
// letters: each set's header, and each sequence's line of its name and its
// letters in groups (codons, else ten letters).
double SimulationOutputBytes(SimuType type, std::int32_t lNumSeq, std::int32_t lSeqLen, std::int32_t lNumSet);

// Where a simulation has to fit.
struct SimulationRoom {
    std::string tempFolder;
    double freeDisk = 0;  // bytes free in the temporary folder
    double memory = 0;    // bytes of the machine's memory
};

// The room of this machine now.
SimulationRoom MachineRoom();

// Above this many bytes a run asks before it starts.
inline constexpr double kSimulationAskAbove = 1e9;

// The check before a run. An output larger than the free space of the
// temporary folder, or than the memory that must hold the sequences read
// back, is refused naming its expected size and that limit. One above
// kSimulationAskAbove asks, naming its expected size, whether to go on.
// True when the run may start.
bool ConfirmSimulationSize(SimuType type, std::int32_t lNumSeq, std::int32_t lSeqLen, std::int32_t lNumSet,
                           const SimulationRoom& room);

}  // namespace korvi::analysis::simulation
