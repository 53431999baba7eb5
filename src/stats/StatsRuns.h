#pragma once
// The procedures of the statistics window: its method categories and their
// protocols, the example layouts it shows, and the runs of the protocols on
// the window's data text. The window gathers the options into a
// StatsRunOptions and shows the report; all computing is here.
//
// Data the procedures cannot use stop a run with a StatsInputError whose
// description names the place; other failures are run-time errors.

#include <string>
#include <vector>

#include "stats/StatsData.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::stats {

enum class StatsProcedure {
    None,
    MannWhitney,
    OneWayANOVA,
    Spearman,
    MultipleRegression,
    StepwiseRegression,
    NonlinearRegression,
    Lowess,
    PCA,
    ClusterAnalysis,
};

struct StatsCategory {
    std::string name;
    std::vector<std::string> protocols;
};

// The categories of the method list and their protocols, in list order.
const std::vector<StatsCategory>& StatsCategories();

// The procedure behind a protocol (None for the protocols without one).
StatsProcedure ProcedureFor(const std::string& category, const std::string& protocol);

// The example layout shown when a protocol is chosen, or "" when it has none.
std::string ExampleLayoutFor(const std::string& category, int protocolIndex);

// The models of the nonlinear panel, their parameter counts, and the names
// of their parameters.
const std::vector<std::string>& NonlinearModels();
int NonlinearParameterCount(int modelPosition);
const std::vector<std::string>& NonlinearParameterNames();

struct StatsRunOptions {
    std::string data;          // the data text (rewritten by the table reader)
    std::string lineBreak;     // the data text's line break
    char delimiter = '\t';     // '\t', ',' or ' '
    bool variablesInColumns = true;
    bool colLabels = true;
    bool rowLabels = false;
    bool freqColumn = false;
    bool correlation = true;   // PCA on the correlation matrix
    std::vector<int> DVInd;    // 0-based column indices
    double F = 0.25;           // LOWESS smoothing fraction
    int NumStep = 2;           // LOWESS robustness steps
    bool localLinear = true;   // LOWESS: robust local lines, else local quadratics
    double InP = 0.2, OutP = 0.25;
    int NumPC = 3;
    int modelPosition = 6;     // position in NonlinearModels()
    std::vector<double>* NLINParam = nullptr;  // the window's parameter vector
    ProgressSink* progress = nullptr;
};

// Each writes its report into `report` (replacing it).
void DoLowess(StatsRunOptions& options, std::string& report);
void DoSpearman(StatsRunOptions& options, std::string& report);
void DoOneWayANOVA(StatsRunOptions& options, std::string& report);
void DoNonlinearFit(StatsRunOptions& options, std::string& report);
void DoMultipleRegression(StatsRunOptions& options, std::string& report);
void DoStepwiseRegression(StatsRunOptions& options, std::string& report);
void DoPCA(StatsRunOptions& options, std::string& report);
void DoClusterTree(StatsRunOptions& options, std::string& report);
void DoMannWhitney(StatsRunOptions& options, std::string& report);

// Splits the values of column valueColumn of the table by the group ids of
// the other id column into two samples: name1 is the first row's id, name2
// the first id that differs from it. A third id, or a single one, raises
// StatsInputError.
void SplitTwoGroups(const StatsDataTable& table, int valueColumn, std::vector<double>& sample1,
                    std::vector<double>& sample2, std::string& name1, std::string& name2);

// Runs the procedure and returns its report.
std::string RunStatsProcedure(StatsProcedure procedure, StatsRunOptions& options);

}  // namespace korvi::stats
