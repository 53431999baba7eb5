/*
 * Plots sliding-window property profiles of the buffer's sequences, for amino acids, dinucleotides
 * or tetranucleotides. The three menu handlers differ only in the ProfileKind they give to
 * PlotProfile, which checks the buffer, asks for the options, makes sure a property service is
 * set, builds the graph and draws it. The services sit in one shared structure reached through
 * PropertyServices, so a replacement made there holds for later commands.
 */
#include "app/commands/GraphicsCommands.h"

#include "analysis/structure/DNAstruct.h"
#include "app/commands/CommandTable.h"
#include "app/commands/SeqTypeCommands.h"
#include "app/frmStart.h"
#include "distance/mAAProperty.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "sequence/SeqBuffer.h"
#include "stats/charts/ui/frmGraphics.h"
#include "stats/charts/ui/frmPropPlot.h"

namespace korvi::app {

namespace {

using stats::charts::ProfileKind;

// The checks every profile command makes first; false ends the command.
bool BufferFitsProfile(frmStart& window, ProfileKind kind) {
    // An empty result means that the buffer fits; otherwise it carries the text for the user.
    const auto problem = stats::charts::ProfileBufferProblem(sequence::tSeq(), kind);
    if (!problem) return true;
    // For a wrong sequence type the buffer view is opened before the message comes up.
    if (stats::charts::IsWrongTypeProblem(*problem)) SeqViewBuffer_Click(window);
    host().message(*problem, MsgButtons::OK, MsgIcon::Information);
    return false;
}

// Asks for the options of the kind; false when the user cancelled.
bool AskProfileOptions(frmStart& window, ProfileKind kind, std::vector<std::int32_t>& chosen, std::int32_t& property,
                       std::int32_t& windowSize, std::string& name) {
    std::int32_t count = 0;
    std::uint8_t code = 0;
    using stats::charts::frmPropPlot;
    switch (kind) {
        case ProfileKind::AminoAcid:
            // Returns directly because this window writes property itself; going on to the
            // assignment after the switch would overwrite it with code, still 0.
            return frmPropPlot::GetAAPropPlotParam(chosen, property, windowSize, count, name, &window);
        case ProfileKind::Dinucleotide:
            if (!frmPropPlot::GetDiNucPropPlotParam(chosen, code, windowSize, count, name, &window)) return false;
            break;
        case ProfileKind::Tetranucleotide:
            if (!frmPropPlot::GetTetraNucPropPlotParam(chosen, code, windowSize, count, name, &window)) return false;
            break;
    }
    // The nucleotide windows give the property as a byte, which is widened here so that the caller
    // handles one type for every kind.
    property = code;
    return true;
}

void PlotProfile(frmStart& window, ProfileKind kind) {
    GuardCommand([&] {
        if (!BufferFitsProfile(window, kind)) return;
        std::vector<std::int32_t> chosen;
        std::int32_t property = 0, windowSize = 1;
        std::string name;
        if (!AskProfileOptions(window, kind, chosen, property, windowSize, name)) return;
        const GraphicsPropertyServices& services = PropertyServices();
        // Only the service for the chosen kind is tested; the others may be unset without stopping
        // the command.
        const bool available = kind == ProfileKind::AminoAcid      ? static_cast<bool>(services.aaProfile)
                               : kind == ProfileKind::Dinucleotide ? static_cast<bool>(services.dinucProfile)
                                                                   : static_cast<bool>(services.tetranucProfile);
        if (!available) {
            host().message("The property tables for this profile are not part of this build yet.", MsgButtons::OK,
                           MsgIcon::Information);
            return;
        }
        std::string problem;
        // BuildProfile takes the amino acid service and one nucleotide service, so the kind
        // decides which of the two nucleotide ones is passed.
        const auto graph = stats::charts::BuildProfile(
            sequence::tSeq(), chosen, kind, property, windowSize, services.aaProfile,
            kind == ProfileKind::Dinucleotide ? services.dinucProfile : services.tetranucProfile, problem);
        // A failed build gives no graph and leaves its reason in problem.
        if (!graph) {
            host().message(problem, MsgButtons::OK, MsgIcon::Information);
            return;
        }
        // The number of lines drawn is the number of names, so the graph must hold one name for
        // each series. Whether the vertical axis may go below zero comes from the graph too, as it
        // depends on the profile.
        stats::charts::GraphWindow().DrawGraph(graph->x, graph->z, graph->count,
                                               static_cast<int>(graph->names.size()), "Sequence Numbering", name,
                                               stats::charts::graphtype::Lines, &graph->names, false,
                                               graph->zAllowNegative, nullptr, 0);
    });
}

}  // namespace

GraphicsPropertyServices& PropertyServices() {
    // Created at the first call and kept until the program ends. The caller gets a reference, not
    // a copy, so a service assigned through it takes effect at the next plot.
    static GraphicsPropertyServices services{distance::GetAAPropProfile, analysis::structure::DinucPropProfile,
                                             analysis::structure::TetranucPropProfile};
    return services;
}

void GraphAAProp_Click(frmStart& window) { PlotProfile(window, ProfileKind::AminoAcid); }
void GraphDinucProp_Click(frmStart& window) { PlotProfile(window, ProfileKind::Dinucleotide); }
void GraphTetraNucProp_Click(frmStart& window) { PlotProfile(window, ProfileKind::Tetranucleotide); }

void RegisterGraphicsCommands(CommandTable& table) {
    table.add("GraphAAProp", GraphAAProp_Click);
    table.add("GraphDinucProp", GraphDinucProp_Click);
    table.add("GraphTetraNucProp", GraphTetraNucProp_Click);
    // The equation plot has no action.
    table.add("GraphPlot", [](frmStart&) {});
}

}  // namespace korvi::app
