#pragma once
// File > "&Read sequences from GenBank database": sequences fetched through
// the Entrez window, saved where the user says, and read into the buffer
// (replacing it, or added to it).

#include "seqio/buffer/BufferWindow.h"

namespace korvi::seqio {

void FileGB_Click(BufferWindow& window);

}  // namespace korvi::seqio
