#pragma once
// Where the network clients go and how long they wait: today's public
// services by default, changeable for the whole process (the tests point
// them at servers of their own on this machine).

#include <cstdint>
#include <string>

namespace korvi::seqio {

struct NetworkSettings {
    // Base of the sequence-retrieval service; every request address begins with it.
    std::string eutilsBaseURL = "https://eutils.ncbi.nlm.nih.gov/entrez/eutils/";
    // The nucleotide record viewer that serves the sequences of gene records.
    std::string nuccoreViewerURL = "https://www.ncbi.nlm.nih.gov/nuccore/";
    // The FTP window's proposed server and anonymous password.
    std::string ftpServer = "ftp.ncbi.nlm.nih.gov";
    std::string ftpAnonymousPassword = "-ftp@example.com";
    // Seconds without any data before a request is given up.
    long timeoutSeconds = 30;
    // Largest folder listing the FTP window reads.
    std::uint64_t maxListingBytes = 64ull << 20;
};

// The settings in force.
NetworkSettings& networkSettings();

}  // namespace korvi::seqio
