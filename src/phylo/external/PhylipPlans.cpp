/*
 * Turns the choices of a PHYLIP likelihood window into keystroke lines and runs the program over
 * one or more data sets, with or without user trees. PreparePhylipRun comes first and fills the
 * settings; RunPhylipPlan then picks a plan from the numbers of sets and trees, lets estimation
 * replace R and c where asked, and joins prefix and tail into the keys of each main run. User
 * trees reach it already under short names, through LoadUserTreeFile and PrepareUserTrees.
 * FinishPhylipOutput afterwards puts the original names back into the last good tree. Runs share
 * the caller's session, except when several sets are searched at once: then each has its own
 * session, and SharedRunner limits the running programs.
 */
#include "phylo/external/PhylipPlans.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <atomic>
#include <chrono>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "foundation/CancelRequest.h"
#include "foundation/DOSOutput.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/Random.h"
#include "foundation/StrUtil.h"
#include "foundation/WorkerLease.h"
#include "phylo/external/OptionText.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeText.h"

namespace korvi::phylo::external {

namespace {

// The programs take any number of jumbles from 1 up.
constexpr std::int32_t kMostJumbles = std::numeric_limits<std::int32_t>::max();

std::string SetsAndTrees(std::size_t sets, std::size_t trees) {
    return "You have " + std::to_string(sets) + " data sets and " + std::to_string(trees);
}

// The line break goes between trees only, so one tree comes back unchanged and an empty list gives
// an empty text.
std::string JoinTrees(const std::vector<std::string>& trees) {
    std::string joined;
    for (std::size_t i = 0; i < trees.size(); ++i) joined += (i ? kCrLf : "") + trees[i];
    return joined;
}

// Protein is tested before the mode because those programs have no ratio to fit: alpha is all that
// can be estimated there. What is left for the last line is mode 3.
std::string EstimationStatus(bool protein, int mode) {
    if (protein || mode == 2) return "Estimating gamma distribution parameter alpha by Brent. Please wait.";
    if (mode == 1) return "Estimating transition/transversion ratio by Brent. Please wait.";
    return "Estimating transition/transversion ratio and gamma distribution parameter alpha by Simplex. Please wait.";
}

// Asked only for one data set with two or more trees and a mode other than 0. Answer 1 leads to
// one estimation and a single run over all trees, answer 2 to an estimation and a run for each
// tree.
std::string EvaluationChoice(bool protein, int mode, std::size_t trees) {
    std::string text = "You have one set of data and " + std::to_string(trees) + " user trees to evaluate. You have chosen to";
    if (!protein && mode == 1)
        return text + " estimate the transition/transversion ratio (R). You may choose" + kCrLf +
               "1. optimized R to evaluate all trees or" + kCrLf + "2. estimate R for each input tree.";
    if (!protein && mode == 3)
        return text +
               " estimate the transition/transversion ratio and  the alpha parameter of gamma distribution for rate "
               "heterogeneity over sites. You may choose" +
               kCrLf + "1. optimized R and alpha to evaluate all trees or" + kCrLf +
               "2. estimate R and alpha for each input tree.";
    return text +
           " estimate the alpha parameter of gamma distribution for rate heterogeneity over sites. You may choose" +
           kCrLf + "1. optimized alpha to evaluate all trees or" + kCrLf + "2. estimate alpha for each input tree.";
}


// Estimation for one set or tree, on the starting tree when one is given,
// with the fallback values when it cannot be done. Each set draws its own
// random numbers, so that sets run one after another or at once give the
// same text.
EstimateOutcome EstimateFor(PhylipSession& session, bool protein, PhylipRunSettings& s, const StartingTree* tree,
                            ProgressSink* progress, std::size_t set) {
    if (s.mode == 0) return EstimateOutcome::Estimated;
    // The set number is added to the scaled seed, so each set has its own stream whatever the
    // order of the workers: seed 2001 gives 2001006003 for set 0 and 2001006004 for set 1.
    Random random(static_cast<std::uint64_t>(s.seed) * 1000003u + set);
    const EstimateOutcome outcome = protein ? EstimateAlpha(session, tree, s.c, s.k, progress)
                                            : EstimateModelParams(session, tree, s.R, s.c, s.mode, s.k, progress,
                                                                  random);
    // A failed estimation does not end the plan. The main run goes on with the fallback values,
    // and the outcome is returned so that the caller can tell the user. R is left alone for
    // protein, where MainTail never sends it.
    if (outcome != EstimateOutcome::Estimated) {
        if (!protein) s.R = kFallbackRatio;
        s.c = kFallbackRate;
    }
    return outcome;
}

// The order is that of the program's questions: menu letters first, then the tail that closes the
// menu, and the seed last. The seed is sent only when several user trees are evaluated in one run,
// since PHYLIP asks for it there; in other runs it would be a surplus answer.
std::vector<std::string> MainKeys(const PhylipOptions& o, const PhylipRunSettings& s, bool withSeed) {
    std::vector<std::string> keys = s.prefix;
    const std::vector<std::string> tail = MainTail(o, s);
    keys.insert(keys.end(), tail.begin(), tail.end());
    if (withSeed) keys.push_back(std::to_string(s.seed));
    return keys;
}

// What one set's worker leaves.
struct SetPiece {
    PhylipRunResult result;
    EstimateOutcome outcome = EstimateOutcome::Estimated;
    // Holds what a worker threw, so that it can be thrown again on the calling thread after the
    // workers have finished.
    std::exception_ptr error;
};

// The programs of several worker threads, at most `atOnce` of them at a
// time. Only the calling thread asks the Host: it watches Stop and shows
// each run's output when the run has ended.
class SharedRunner {
public:
    // atOnce must be at least 1, or the first Slot would wait for ever; the plan comes here only
    // with more than 1.
    explicit SharedRunner(std::size_t atOnce) : free_(atOnce) {}

    // The returned function keeps a pointer to this object, so the SharedRunner must outlive every
    // session that was given the runner.
    ProgramRunner runner() {
        return [this](const ConsoleCommand& command) {
            ConsoleCommand mine = command;
            // The command is copied so that its stop flag can point at stop_, which all runs
            // share: setting it once reaches each running program.
            mine.stopWhen = &stop_;
            // Blocks until a place is free. It is declared before the lock below on purpose:
            // locals are destroyed in reverse order, so the mutex is released before ~Slot locks
            // it again. The other way round the thread would deadlock on itself.
            Slot slot(*this);
            DOSOutput dos;
            ConcurrentRun run;
            std::string printed;
            dos.ExecuteCommand(mine, run.error, false, printed);
            run.result = dos.lastRun();
            run.output = dos.output();
            std::lock_guard<std::mutex> lock(mutex_);
            shown_.push_back(run.output);
            return run;
        };
    }
    // Waits until `done` says every worker has ended, showing output as it
    // comes and passing Stop on. True when Stop was pressed.
    bool watch(const std::function<bool()>& done, const std::function<void(std::string_view)>& console) {
        for (;;) {
            std::vector<std::string> shown;
            bool finished = false;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                // The wait ends on a notification or after 50 ms, whichever is first, so Stop and
                // window events are served even while long programs print nothing. A spurious
                // wake-up only costs one more round.
                changed_.wait_for(lock, std::chrono::milliseconds(50));
                // Output and the end test are taken under one lock. A worker stores its output
                // before it counts itself as ended, so the round that sees the end also holds the
                // last output. The texts are shown after the lock is released, so a slow console
                // does not hold up the workers.
                shown.swap(shown_);
                finished = done();
            }
            for (const std::string& text : shown)
                if (console) {
                    console(text);
                    console({});
                }
            // The end is tested before Stop is asked for again, so the result tells whether Stop
            // was seen in an earlier round.
            if (finished) return stop_;
            if (!stop_ && CancelRequested()) stop_ = true;
            host().yieldEvents();
        }
    }
    void notify() {
        std::lock_guard<std::mutex> lock(mutex_);
        changed_.notify_all();
    }
    std::mutex& mutex() { return mutex_; }

private:
    // One of the places for a running program, held for the run.
    class Slot {
    public:
        explicit Slot(SharedRunner& owner) : owner_(owner) {
            std::unique_lock<std::mutex> lock(owner_.mutex_);
            // The predicate is needed because changed_ is also signalled when a set ends, which
            // frees no place by itself.
            owner_.changed_.wait(lock, [this] { return owner_.free_ > 0; });
            --owner_.free_;
        }
        ~Slot() {
            std::lock_guard<std::mutex> lock(owner_.mutex_);
            ++owner_.free_;
            // Workers waiting for a place and the watching thread sleep on the same condition
            // variable. Waking just one could wake the watcher and leave a worker asleep beside a
            // free place.
            owner_.changed_.notify_all();
        }

    private:
        SharedRunner& owner_;
    };

    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t free_;
    // Atomic because the calling thread sets it while runs on other threads read it through
    // stopWhen.
    std::atomic<bool> stop_{false};
    std::vector<std::string> shown_;
};

// Plan B1 with the sets at once: the starting trees are built here, then
// each set runs its estimation and its search on a worker of its own.
std::vector<SetPiece> RunSetsAtOnce(PhylipSession& session, const PhylipOptions& o, const PhylipRunSettings& s,
                                    const PhylipData& data, const ShortNames& shortNames, PhylipPlanHooks& hooks) {
    const std::size_t sets = data.sets.size();
    const bool protein = IsProtein(o.program);
    struct Start {
        bool built = false;
        std::string newick;
        double ratio = 0;
    };
    std::vector<Start> starts(sets);
    // The hook is called here, one set after another and before any worker starts, so it need not
    // be thread-safe. The workers only read `starts`. Without estimation no starting tree is
    // needed.
    if (s.mode != 0)
        for (std::size_t i = 0; i < sets; ++i)
            starts[i].built = hooks.startingTree && hooks.startingTree(i, starts[i].newick, starts[i].ratio);
    SharedRunner shared(hooks.atOnce);
    std::vector<SetPiece> pieces(sets);
    std::size_t ended = 0;
    // Each call writes only to pieces[i], so the results need no lock; `ended` is shared and does.
    const auto runSet = [&](std::size_t i, bool) {
        try {
            // An own session per set keeps infile and intree of one set apart from those of
            // another. From the caller's session only the program is taken.
            PhylipSession own(session.program(), shared.runner());
            own.writeInfile(data.sets[i], shortNames.names, data.lengths[i]);
            // A copy, because estimation writes R and c: each set must start from the same
            // settings and leave the caller's untouched.
            PhylipRunSettings settings = s;
            const StartingTree start = [&starts, i](std::string& newick, double& ratio) {
                newick = starts[i].newick;
                ratio = starts[i].ratio;
                return starts[i].built;
            };
            pieces[i].outcome = EstimateFor(own, protein, settings, &start, nullptr, i);
            pieces[i].result = own.run(MainKeys(o, settings, false));
        } catch (...) {
            pieces[i].error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(shared.mutex());
            ++ended;
        }
        // Called after the block above has released the mutex, because notify locks the same one.
        shared.notify();
    };
    // The sets are queued to workers, each running one program at a time;
    // this thread only watches.
    LeasedWorkers workers(sets, runSet, false, hooks.atOnce);
    const bool stopped = shared.watch([&] { return ended == sets; }, hooks.console);
    // `ended` can reach `sets` before the last worker has called notify, so watch may return while
    // that worker still uses `shared`. The workers are therefore finished before this function
    // returns or throws.
    workers.finish();
    if (stopped) RaiseError(errnum::DialogCancelled, "RunPhylipPlan");
    // With several failures the one of the lowest set number is thrown, whichever happened first,
    // and the results of the other sets are dropped.
    for (const SetPiece& piece : pieces)
        if (piece.error) std::rethrow_exception(piece.error);
    return pieces;
}

}  // namespace

bool IsProtein(PhylipProgram program) {
    return program == PhylipProgram::ProML || program == PhylipProgram::ProMLK;
}

// For r = 0.5, 500.6 is floored to 500 and the seed is 2001; for r just below 1 it is 4001. Four
// times a whole number plus 1 is odd, as PHYLIP requires of a seed.
long PhylipSeed(double r) { return static_cast<long>(std::floor(r * 1000 + 0.6)) * 4 + 1; }

bool PreparePhylipRun(const PhylipOptions& o, long seed, PhylipRunSettings& s, std::string& focus) {
    // Starts from defaults, so nothing of an earlier run survives. When false is returned the
    // settings are only partly filled and must not be used.
    s = PhylipRunSettings{};
    s.seed = seed;
    const bool protein = IsProtein(o.program);
    const bool clock = IsClockProgram(o.program);
    if (o.gamma && !o.estimateAlpha) {
        const std::optional<double> alpha = AlphaOption(o.alpha, focus);
        if (!alpha) return false;
        // PHYLIP asks for the coefficient of variation of the rates, not for alpha: alpha 0.5
        // becomes about 1.414, alpha 4 becomes 0.5. Without gamma c stays 0.
        s.c = std::sqrt(1 / *alpha);
    }
    if (!protein && !o.estimateRatio) {
        const std::optional<double> ratio = RatioOption(o.ratio, focus);
        if (!ratio) return false;
        s.R = *ratio;
    }
    const bool ratioEstimated = !protein && o.estimateRatio;
    const bool alphaEstimated = o.gamma && o.estimateAlpha;
    // Estimating alpha counts only with gamma on, and the ratio only for DNA. With gamma off, the
    // default options of dnaml give mode 1 even though estimateAlpha is true.
    s.mode = ratioEstimated && alphaEstimated ? 3 : ratioEstimated ? 1 : alphaEstimated ? 2 : 0;

    // Most letters switch a menu item away from its default, so each is sent only when the wanted
    // state differs. The default options with seed 2001 give S, G, J, 2001, 2. "L" must follow
    // "U", because its item appears only once user trees are chosen.
    std::vector<std::string>& p = s.prefix;
    if (o.userTree) {
        p.push_back("U");
        if (o.useBranchLengths) p.push_back("L");
    } else {
        // The clock programs have no "S" item: the letter would be refused.
        if (!o.speedy && !clock) p.push_back("S");
        if (o.globalRearrangement) p.push_back("G");
        if (o.jumble) {
            const std::int32_t jumbles = RequireTypedWhole(o.numJumble, "Number of jumble", 1, kMostJumbles);
            p.insert(p.end(), {"J", std::to_string(seed), std::to_string(jumbles)});
        }
    }
    // Each "P" moves the model item one step on from JTT, so model 2 sends it twice and arrives at
    // PAM.
    if (protein)
        for (int i = 0; i < o.model; ++i) p.push_back("P");
    if (o.ancestral) p.push_back("5");
    // Nor an "O" item: in the clock programs it would switch the tree file off.
    if (o.outgroup > 1 && !clock) p.insert(p.end(), {"O", std::to_string(o.outgroup)});
    if (o.gamma) {
        p.push_back("R");
        // PHYLIP takes at most 9 categories and asks again otherwise, which
        // ends a run fed from a keystroke file.
        s.k = RequireTypedWhole(o.numCat, "Number of categories", 2, 9);
    }
    return true;
}

// "Y" accepts the menu, and only then does the program ask for the gamma values, so c and k must
// follow it. With gamma a DNA run ends in T, R, Y, c, k; a protein run without gamma ends in Y
// alone.
std::vector<std::string> MainTail(const PhylipOptions& o, const PhylipRunSettings& s) {
    std::vector<std::string> tail;
    if (!IsProtein(o.program)) tail.insert(tail.end(), {"T", KeyNumber(s.R)});
    tail.push_back("Y");
    if (o.gamma) tail.insert(tail.end(), {KeyNumber(s.c), std::to_string(s.k)});
    return tail;
}

// The plan follows from userTrees, not from o.userTree, so a search needs an empty list. The
// questions come before the first run, and a No or Cancel there returns false with output and
// lastTree empty.
bool RunPhylipPlan(PhylipSession& session, const PhylipOptions& o, PhylipRunSettings& s, const PhylipData& data,
                   const ShortNames& shortNames, const std::vector<std::string>& userTrees, PhylipPlanHooks& hooks,
                   std::string& output, std::string& lastTree) {
    const std::size_t sets = data.sets.size();
    const std::size_t trees = userTrees.size();
    const bool protein = IsProtein(o.program);
    output.clear();
    lastTree.clear();
    if (o.userTree && trees == 0) {
        Inform("Please open a user tree file, or choose 'Search for best tree'.");
        return false;
    }
    if (sets > 1 && trees > 1 && trees != sets) {
        Inform(UnpairedTreesMessage(sets, trees));
        return false;
    }
    if (sets > 1 && trees == 1 &&
        !ConfirmOption(SetsAndTrees(sets, 1) + " user tree. The user tree will be evaluated against each data set. Proceed?"))
        return false;
    if (sets > 1 && trees > 1 && !ConfirmOption(PairedTreesQuestion(sets, trees))) return false;

    // The default 2 stands for one estimation per tree. It matters only in the case that asks the
    // question; a single user tree reaches the loop over trees without it.
    int reply = 2;
    if (sets == 1 && trees >= 2 && s.mode != 0) {
        InputBoxRequest box{EvaluationChoice(protein, s.mode, trees), "Input", "1"};
        const std::optional<std::string> answer = host().inputBox(box);
        if (!answer) return false;
        reply = RequireTypedWhole(*answer, "Input", 1, 2);
    }

    auto status = [&](const std::string& text) {
        if (hooks.status) hooks.status(text);
        // Gives the window a chance to show the text before a run blocks this thread.
        host().yieldEvents();
    };
    bool toldEveryRunFailed = false;
    auto tellFailure = [&](EstimateOutcome outcome) {
        // The note appears at most once per plan, however many sets or trees fail. A missing
        // starting tree shows no message here; the fallback values are used all the same.
        if (outcome != EstimateOutcome::EveryRunFailed || toldEveryRunFailed) return;
        toldEveryRunFailed = true;
        Inform(EveryRunFailedNote());
    };
    // With onStartingTree false the estimation reads the user tree from "intree", so that file
    // must be written before this is called.
    auto estimate = [&](PhylipRunSettings& settings, std::size_t set, bool onStartingTree) {
        if (settings.mode == 0) return;
        status(EstimationStatus(protein, settings.mode));
        StartingTree forSet = [&](std::string& newick, double& ratio) {
            return hooks.startingTree && hooks.startingTree(set, newick, ratio);
        };
        tellFailure(EstimateFor(session, protein, settings, onStartingTree ? &forSet : nullptr, hooks.progress, set));
    };
    auto mainRun = [&](const PhylipRunSettings& settings, bool withSeed) {
        PhylipRunResult result = session.run(MainKeys(o, settings, withSeed));
        // A failed run leaves the earlier tree in place: if set 1 succeeds and set 2 fails,
        // lastTree is still that of set 1.
        if (result.ran) lastTree = result.outtree;
        return result;
    };
    auto progress = [&](double minimum, double maximum, double value) {
        if (!hooks.progress) return;
        // The range is set anew each time because an estimation in between moves the same bar over
        // its own range, 0 to its number of iterations.
        hooks.progress->setRange(minimum, maximum);
        hooks.progress->setValue(value);
    };
    const std::string reconstruction = "Phylogenetic reconstruction. Please wait.";

    if (sets == 1) {
        session.writeInfile(data.sets[0], shortNames.names, data.lengths[0]);
        if (trees == 0) {  // A1
            // Works on the caller's settings, not on a copy, so the estimated R and c are visible
            // to the caller afterwards.
            estimate(s, 0, true);
            status(reconstruction);
            const PhylipRunResult r = mainRun(s, false);
            output = r.ran ? r.outfile + kCrLf + kCrLf + r.outtree : "Error:" + kCrLf + r.error;
            return true;
        }
        if (trees >= 2 && (s.mode == 0 || reply == 1)) {  // A3, A4 with reply 1
            if (s.mode != 0) {
                estimate(s, 0, true);
                status("Evaluating user trees. Please wait.");
            } else {
                status("Evaluating multiple trees. Please wait.");
            }
            // Written after the estimation, which here fits its values on a starting tree and not
            // on the user trees.
            session.writeIntree(JoinTrees(userTrees));
            const PhylipRunResult r = mainRun(s, true);
            output = r.ran ? r.outfile + kCrLf + r.outtree
                           : "Error in tree evaluation:" + kCrLf + r.error + kCrLf;
            return true;
        }
        for (std::size_t i = 0; i < trees; ++i) {  // A2
            progress(0, static_cast<double>(trees), static_cast<double>(i));
            session.writeIntree(userTrees[i]);
            // A fresh copy for each tree, so the values estimated for one do not carry over to the
            // next.
            PhylipRunSettings forTree = s;
            estimate(forTree, 0, false);
            status(reconstruction);
            const PhylipRunResult r = mainRun(forTree, false);
            output += r.ran ? r.outfile + kCrLf + r.outtree
                            : "Error in evaluating tree " + std::to_string(i + 1) + ":" + r.error + kCrLf;
        }
        progress(0, static_cast<double>(trees), 0);
        return true;
    }

    auto pieceOf = [&](std::size_t i, const PhylipRunResult& r) {
        if (r.ran) return r.outfile + kCrLf + kCrLf + r.outtree;
        if (trees == 0) return "Error in analyzing data set " + std::to_string(i + 1) + kCrLf + r.error;
        // One tree evaluated against many sets is always called tree 1; with paired trees the
        // number is that of the set, so the failure at i = 2 is reported for tree 3.
        return "Error in evaluating tree " + std::to_string(trees == 1 ? 1 : i + 1) + ":" + (trees == 1 ? " " : "") +
               r.error + kCrLf;
    };
    if (trees == 0 && hooks.atOnce > 1) {  // B1, the sets at once
        status(s.mode != 0 ? EstimationStatus(protein, s.mode) : reconstruction);
        const std::vector<SetPiece> pieces = RunSetsAtOnce(session, o, s, data, shortNames, hooks);
        // The texts are joined in set order after all workers have ended, so the order in which
        // they ended does not show, and lastTree comes from the highest-numbered set that ran.
        // Messages are shown here, on the calling thread.
        for (std::size_t i = 0; i < sets; ++i) {
            tellFailure(pieces[i].outcome);
            output += pieceOf(i, pieces[i].result);
            if (pieces[i].result.ran) lastTree = pieces[i].result.outtree;
        }
        return true;
    }
    // One tree serves every set, so it is written once; paired trees are written inside the loop,
    // each before the estimation that reads it.
    if (trees == 1) session.writeIntree(userTrees[0]);
    for (std::size_t i = 0; i < sets; ++i) {  // B1, B2, B3
        progress(0, static_cast<double>(sets), static_cast<double>(i));
        session.writeInfile(data.sets[i], shortNames.names, data.lengths[i]);
        if (trees > 1) session.writeIntree(userTrees[i]);
        PhylipRunSettings forSet = s;
        estimate(forSet, i, trees == 0);
        status(reconstruction);
        output += pieceOf(i, mainRun(forSet, false));
    }
    progress(0, static_cast<double>(sets), 0);
    return true;
}

std::string FinishPhylipOutput(PhylipProgram program, const std::vector<std::string>& names,
                               const ShortNames& shortNames, const std::string& lastTree, std::string& output) {
    std::string tree = lastTree;
    tree::RemoveChars(tree, "\r\n");
    // Without shortened names the output text stays as it is and the tree is returned on one line.
    if (!shortNames.shortened) return tree;
    std::map<std::string, std::string> original;
    // Only as many pairs as the shorter list holds are used, and the first entry wins if a short
    // name occurs twice. A label not in the map is left unchanged.
    for (std::size_t i = 0; i < names.size() && i < shortNames.names.size(); ++i)
        original.emplace(shortNames.names[i], tree::NewickName(names[i]));
    tree = tree::RewriteTipLabels(tree, [&](std::string_view label) -> std::optional<std::string> {
        const auto found = original.find(std::string(label));
        if (found == original.end()) return std::nullopt;
        return found->second;
    });
    const bool protein = IsProtein(program);
    if (!protein && !tree.empty()) output += kCrLf + "Tree with original sequence names:" + kCrLf + tree;
    output += kCrLf + kCrLf +
              "The shortened sequence names used in the output correspond to the following original sequence names:" +
              kCrLf + kCrLf + "ShortName   OriginalName" + kCrLf + std::string(protein ? 29 : 47, '-') + kCrLf;
    for (std::size_t i = 0; i < names.size() && i < shortNames.names.size(); ++i)
        output += PadFixed(shortNames.names[i], 12, true) + names[i] + kCrLf;
    return tree;
}

std::vector<std::string> PrepareUserTrees(const std::string& path, const std::string& fileText,
                                          const std::vector<std::string>& names,
                                          const std::vector<std::string>& shortNames, std::string& problem) {
    problem.clear();
    std::string text = TrimWhiteSpace(fileText);
    // Every blank goes, also those inside names, which is why a form without blanks is entered
    // below. The break after each ";" then gives one tree a line, however the file was laid out.
    tree::RemoveChars(text, "\r\n ");
    std::string lined;
    for (const char ch : text) {
        lined += ch;
        if (ch == ';') lined += '\n';
    }
    std::map<std::string, std::string> toShort;
    for (std::size_t i = 0; i < names.size() && i < shortNames.size(); ++i) {
        std::string bare = names[i];
        tree::RemoveChars(bare, " ");
        // A name is found as typed, in its tree-safe form or without blanks: "Homo sapiens" is
        // also known as "Homosapiens". If two names share a form, the earlier one keeps it,
        // because emplace does not overwrite.
        for (const std::string& form : {names[i], tree::NewickName(names[i]), bare}) toShort.emplace(form, shortNames[i]);
    }
    const std::string invalid =
        "The tree file " + path + " does not contain a tree a valid tree. Runmode is reset to 'Search for best tree'";
    const std::size_t close = lined.rfind(')');
    // The last ")" must be followed directly by ";". "(A,B);" passes, while "(A,B)" and
    // "(A,B):0.1;" are refused.
    if (lined.empty() || lined[0] != '(' || close == std::string::npos || close + 1 >= lined.size() ||
        lined[close + 1] != ';') {
        problem = invalid;
        return {};
    }
    const std::set<std::string> known(shortNames.begin(), shortNames.end());
    std::vector<std::string> trees;
    for (const std::string& piece : SplitAt(lined, "\n")) {
        if (piece.empty()) continue;
        // Text after the last tree would be read as one more.
        if (piece.front() != '(' || piece.back() != ';') {
            problem = invalid;
            return {};
        }
        // Each tree on its own: a comment left open in one must not hide the names of the next.
        std::string unknown;
        trees.push_back(tree::RewriteTipLabels(piece, [&](std::string_view label) -> std::optional<std::string> {
            const auto found = toShort.find(std::string(label));
            const std::string shortName = found == toShort.end() ? std::string(label) : found->second;
            // A label that matches no original name is still accepted if it is already one of the
            // short names. Only the first unknown label of a tree is kept for the message.
            if (known.count(shortName) == 0 && unknown.empty()) unknown = shortName;
            if (found == toShort.end()) return std::nullopt;
            return found->second;
        }));
        // One unknown name refuses the whole file: the trees already converted are dropped, and
        // the caller recognises the failure by the non-empty problem.
        if (!unknown.empty()) {
            problem = "The tree file " + path + " holds the name \"" + unknown +
                      "\", which is not in the sequence data. Runmode is reset to 'Search for best tree'";
            return {};
        }
    }
    return trees;
}

TreeFileLoad LoadUserTreeFile(const std::string& startFolder, const std::vector<std::string>& names,
                              const std::vector<std::string>& treeNames, std::string& path,
                              std::vector<std::string>& trees) {
    // `path` is overwritten at once, with an empty text on Cancel, but `trees` keeps its old
    // content unless the reading and the question about names both succeed.
    path = FileDialogPick("Open user tree file", "dnd,nhm,tree,tre,txt", 1, startFolder, "");
    if (path.empty()) return TreeFileLoad::Cancelled;
    std::string text;
    if (GuardStep([&] { text = tree::ReadTreeFileText(path); }) != StepResult::Done) return TreeFileLoad::Refused;
    if (!ConfirmOption("Are species names in the tree file the same as those in the sequence file.")) {
        Inform("The species names in the tree file and the sequence file have to be the same. KORVI has switched the "
               "selection back to 'Search best tree'.");
        return TreeFileLoad::Refused;
    }
    std::string problem;
    trees = PrepareUserTrees(path, tree::NewickTreesText(text), names, treeNames, problem);
    if (problem.empty()) return TreeFileLoad::Loaded;
    Inform(problem);
    return TreeFileLoad::Refused;
}

std::string UserTreeInfo(std::size_t count) {
    return count == 1 ? "User tree file has 1 user tree"
                      : "User tree file has " + std::to_string(count) + " user trees";
}

}  // namespace korvi::phylo::external
