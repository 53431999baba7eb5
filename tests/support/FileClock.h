#pragma once
// The file system stamps a change with a clock that moves in ticks of a few
// milliseconds: two changes within one tick give a file the same change
// time. A test that tells a change by that time lets the clock tick first.

#include <string>

namespace korvi::test {

// Returns once the file system's clock has moved past the file's change
// time, found by stamping the file's folder (at most 100000 stamps); false
// when it did not move.
bool LetTheFileClockTick(const std::string& file);

}  // namespace korvi::test
