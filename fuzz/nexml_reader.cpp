// Feeds arbitrary text to the NeXML reader, then converts every tree and
// every data set it found. Reading either fills the model or refuses the
// text; a conversion either succeeds or raises a RunError.

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/Host.h"
#include "foundation/RunError.h"
#include "seqio/formats/NeXMLModel.h"

using namespace korvi;
using namespace korvi::seqio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    NeXMLDoc doc;
    try {
        if (!LoadNEXMLText(text, "fuzz.xml", doc)) return 0;
    } catch (const RunError&) {
        return 0;
    }
    const cNEXMLOTUSet* otus = doc.colOTUSets.empty() ? nullptr : &doc.colOTUSets.at(0);
    for (std::size_t i = 0; i < doc.colTrees.size(); ++i) {
        for (bool relabel : {false, true}) {
            try {
                const tree::MyNode* root = nullptr;
                std::string newick;
                doc.colTrees.at(i).GetTree(root, newick, relabel, otus);
                if (newick.empty() || newick.back() != ';') __builtin_trap();
            } catch (const RunError&) {
            }
        }
    }
    for (std::size_t i = 0; i < doc.colDataSets.size(); ++i) {
        try {
            const NeXMLData& d = doc.colDataSets.at(i).GetData();
            if (d.bIsSeq && d.SeqArray.size() != static_cast<std::size_t>(d.lNumOTU)) __builtin_trap();
        } catch (const RunError&) {
        }
    }
    return 0;
}
