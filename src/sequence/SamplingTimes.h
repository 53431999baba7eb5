#pragma once
// Sampling times of OTUs read from their names, in decimal years, for tip
// dating: "Name@1989", "Name@1989.5", "Name@DDMMYYYY" (and the same after
// "/"), and, where the caller allows it, the dotted "ID.Country.YY.Other".

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korvi::sequence {

// The forms a caller accepts: the tip-dating command also reads dotted names
// (after asking once through confirmDotted) and names the sequence in its
// message; the distance-matrix road reads only "@" and "/" and names the OTU.
struct SamplingTimeForms {
    bool dotted = false;
    std::function<bool()> confirmDotted;
};

// True with one time per name in TipDate. False with the message to show
// (naming the first name that gives no time: an empty or non-numeric time, a
// time that is neither a year, a decimal year nor a date DDMMYYYY, no
// calendar date, a dotted name without a numeric year field, the dotted
// form declined); TipDate is then empty.
bool ReadSamplingTimes(const std::vector<std::string>& names, std::int32_t n, const SamplingTimeForms& forms,
                       std::vector<double>& TipDate, std::string& message);

// The question asked before the first dotted name is read.
std::string DottedNameQuestion();

}  // namespace korvi::sequence
