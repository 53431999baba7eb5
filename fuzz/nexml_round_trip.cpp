// Names of any bytes written as NeXML, sequences and a tree, then read back:
// every name comes back whole (as written, or as the Latin-1 text it was
// when it is no UTF-8; "?" for a character is not whole), and every row and
// branch length comes back as it was written.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "foundation/FileUtil.h"
#include "foundation/RunError.h"
#include "seqio/formats/NeXMLModel.h"
#include "seqio/formats/NeXMLWrite.h"
#include "tree/model/MyNode.h"

using namespace korvi;
using namespace korvi::seqio;
using korvi::fuzz::Check;

namespace {

// Up to eight distinct names, one per line; what no XML or Newick text can
// hold as a name (control bytes, blanks, the tree's punctuation) becomes "_".
std::vector<std::string> Names(std::string_view bytes) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    std::string name;
    auto keep = [&] {
        if (!name.empty() && seen.insert(name).second) names.push_back(name);
        name.clear();
    };
    for (const char c : bytes) {
        if (c == '\n') {
            keep();
            if (names.size() == 8) return names;
            continue;
        }
        const auto code = static_cast<unsigned char>(c);
        name += code <= 0x20 || code == 0x7F || std::string_view("(),:;[]'").find(c) != std::string_view::npos
                    ? '_'
                    : c;
    }
    keep();
    for (const char* filler : {"x_1", "x_2"})
        if (names.size() < 2 && seen.insert(filler).second) names.push_back(filler);
    return names;
}

std::string Latin1AsUtf8(const std::string& bytes) {
    std::string utf8;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            utf8 += ch;
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

bool IsAscii(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The name as read back is the name whole: itself, or for bytes that are no
// UTF-8 their Latin-1 reading; ASCII always itself.
bool ComesBackWhole(const std::string& written, const std::string& read) {
    if (IsAscii(written)) return read == written;
    return read == written || read == Latin1AsUtf8(written);
}

NeXMLDoc ReadBack(const std::string& path) {
    NeXMLDoc doc;
    bool read = false;
    try {
        read = LoadNEXMLText(GetFileText(path), path, doc);
    } catch (const RunError&) {
    }
    Check(read);
    return doc;
}

void CheckNames(const cNEXMLOTUSet& otus, const std::vector<std::string>& names) {
    Check(otus.colOTUS.size() == names.size());
    for (std::size_t k = 0; k < names.size(); ++k) Check(ComesBackWhole(names[k], otus.colOTUS.at(k)));
}

void CheckSequences(const std::vector<std::string>& names, const std::string& path) {
    std::vector<std::string> rows;
    for (std::size_t k = 0; k < names.size(); ++k) rows.push_back(std::string("ACGT-N").substr(k % 4, 3));
    Check(SeqToNEXML(rows, names, static_cast<std::int32_t>(names.size()), NeXMLDataType::Protein, "FromKORVI",
                     names[0], path));
    NeXMLDoc doc = ReadBack(path);
    Check(doc.colOTUSets.size() == 1 && ComesBackWhole(names[0], doc.colOTUSets.at(0).sLabel));
    CheckNames(doc.colOTUSets.at(0), names);
    Check(doc.colDataSets.size() == 1 && doc.colDataSets.at(0).GetData().SeqArray == rows);
}

void CheckTree(const std::vector<std::string>& names, std::string_view bytes, const std::string& path) {
    // A comb of the names, each tip's length an eighth of one input byte.
    std::vector<double> lengths;
    std::string tree = "(";
    for (std::size_t k = 0; k < names.size(); ++k) {
        lengths.push_back(k < bytes.size() ? static_cast<unsigned char>(bytes[k]) / 8.0 : 0.125);
        tree += (k ? "," : "") + names[k] + ":" + std::to_string(lengths.back());
    }
    tree += ");";
    std::string errors;
    Check(MultNHTreeToNEXML(tree, "FromKORVI", "FromKORVI", NeXMLTreeType::FloatTree, path, errors));
    NeXMLDoc doc = ReadBack(path);
    Check(doc.colOTUSets.size() == 1 && doc.colTrees.size() == 1);
    const cNEXMLOTUSet& otus = doc.colOTUSets.at(0);
    CheckNames(otus, names);
    const tree::MyNode* root = nullptr;
    std::string newick;
    doc.colTrees.at(0).GetTree(root, newick, true, &otus);
    Check(root != nullptr && root->Children.size() == names.size());
    for (std::size_t k = 0; k < names.size(); ++k) {
        Check(root->Children[k]->Caption == otus.colOTUS.at(k));
        Check(root->Children[k]->BranchLen == lengths[k]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> names = Names(bytes);
    CheckSequences(names, korvi::fuzz::WriteTempInput("seqs.xml", ""));
    CheckTree(names, bytes, korvi::fuzz::WriteTempInput("tree.xml", ""));
    return 0;
}
