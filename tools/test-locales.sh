#!/usr/bin/env bash
# Runs the tests of what reads files, keywords and typed numbers under two
# locales besides the C.UTF-8 of the other runs, as a user's machine may be
# set: Turkish, whose "i" and "I" are no case pair, and German, whose decimal
# sign is a comma. The test programs set the locale as the program does (the
# user's, numbers in C), so a keyword, extension or number that follows the
# locale fails here. Each line of RUNS is a test program and a GoogleTest
# filter; each runs once per locale, one per core at most (KORVI_JOBS may
# ask fewer: tools/test-jobs.sh), and is stopped and named as hung when it
# does no work (tools/test-guard.sh). Logs go to
# build/locales/<program>.<locale>.log. A locale that is not installed fails
# the run, naming the package that brings it. The JPEG tests stay out: their
# oracle, ImageMagick, reads its own keywords in the locale's case and fails
# under Turkish.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tools/test-jobs.sh"
source "$root/tools/test-guard.sh"
locales=(tr_TR.UTF-8 de_DE.UTF-8)
# The suites of test_foundation that read files, keywords and numbers, or
# write numbers, dates and the texts that hold them, run here; those of
# foundation_apart touch no text of the user's nor what reads or writes it.
# A suite in neither list fails the run, so that a new one is placed.
foundation=(
    # files, names and extensions
    DataFolder FileAssociation FileDialogFilter FileDialogs FileGrep FileGrepJob FileGrepSave FileHelpers
    PathPieces TableJoin SettingsRecord oIni WideText SafeSaveAndChop GatherPieces WholeSave TempFiles
    FreeMemory WorkerLease FileIdentity
    # keywords, fields and keys of texts
    NexusText ReadRtf RtfPieceReader rtfUtil Splitters SmallTools TabTables Version DisplayText CharFilters
    CharFrequencies JoinListsByKey ListIdenticalSeqs ListDuplicateNames KMPFailureTable KMPSearch KMPFindAll
    FindExactRuns FindRunsInRange FindInterruptedRuns QuickSortKeyed ShellSort SortByTwoKeys BinarySearch
    # outside programs, run in the C locale, and their output
    ConsoleRunner OutputRows
    # numbers and dates written
    DateText NumberText FormatNumFixed FixedFields WordWrap LineBreaks FormatDistMatrix FormatSymMatrix
    FormatCharLowerTriangle FormatCountTable FormatCountTableNuc FormatCountTableAA NumberTextCrossCheck
    DoPrintF WriteRtf AppendRun ExpectedSize NetWorkAPI
    # errors, the texts of their boxes, and a run's stop
    StandardErrorText ErrorBoxFor HandleError PropagateError RaiseAgain GuardStep GuardCommand CatchError
    RunErrorChecks Cancel
)
foundation_apart=(
    # memory, the machine's pace, children bounded in work, signals, the network's flags, a checksum of bytes
    KeptOutputMemory HeapReserve FaultInOnHugePages MachinePace ChildWithRoom SignalCleanup NetworkPresent StrCRC16
    # a test's limit of processor time
    BusyTestLimit BusyTestLimitFixture
    # the mutation tool and these scripts
    MutantsTool MutantsToolVerdicts MutantsToolRaces MutantsToolJudging MutantsToolCoverage ShuffledRunScript
    LocaleRunScript
    # censuses of the sources
    FastRoads LocaleFreeText OneLease OutputRowCensus OwnFoldersCensus RandomDraws ThreadedSources
    TimedWaitsCensus
    # the JPEG tests (above)
    clsJPG
)
RUNS=(
    "test_foundation $(IFS=:; echo "${foundation[*]/%/.*}")"
    "test_calc *"
    "test_seqio *"
    "test_seqio_ui *"
    "test_tree TreeFile*:TranslateNexusTree.*:TreeNoFrill.*"
    "test_sequence RstReaders.*"
    "test_analysis ReadITEWeights.*:ListITEFiles.*"
    "test_analysis_ui ITECommand.*"
    # Windows whose boxes, or the outputs of the programs they run, give numbers
    "test_stats_ui StatsWindow.*"
    "test_phylo_ui DNAMLPlusWindow.*"
    # An outside program's output, read in the C locale whatever the user's
    "test_align_ui ExternalAlignWindow.*"
    "test_app_ui ToolWindows.*:LikelihoodCommands.*:MultSetParsimony.*:Outcomes.*:SiteRateCommands.*:Menus/EveryMenuCommand.RunsThroughItsWindowOnRealData/Phyl*ML*"
)
logs="$root/build/locales"
mkdir -p "$logs"
rm -f "$logs"/*.log "$logs"/*.summary "$logs"/*.failed "$logs"/*.stopped

missing=0
installed=$(locale -a)
for name in "${locales[@]}"; do
    # locale -a names them in its own spelling: tr_TR.utf8
    if ! grep -qix "${name%%.*}.utf8" <<< "$installed"; then
        echo "FAILED: the locale $name is not installed; the Debian package locales-all brings it" \
             "(bash tools/setup/install.sh installs it)"
        missing=1
    fi
done
# Each suite of test_foundation is in one of the two lists.
if [ -x "$root/build/tests/test_foundation" ]; then
    placed=" ${foundation[*]} ${foundation_apart[*]} "
    suites=" $("$root/build/tests/test_foundation" --gtest_list_tests | grep -v '^ ' | tr -d . | tr '\n' ' ') "
    for suite in $suites; do
        [[ $placed == *" $suite "* ]] && continue
        echo "FAILED: the suite $suite of test_foundation is in neither list of tools/test-locales.sh"
        missing=1
    done
    for suite in "${foundation[@]}" "${foundation_apart[@]}"; do
        [[ $suites == *" $suite "* ]] && continue
        echo "FAILED: tools/test-locales.sh lists $suite, no suite of test_foundation"
        missing=1
    done
fi
[ $missing -eq 0 ] || exit 1

run_one() {
    local program=$1 filter=$2 name=$3 root=$4 logs=$5
    local run="$logs/$program.$name" start=$SECONDS status=0
    if [ ! -x "$root/build/tests/$program" ]; then
        echo "no test program build/tests/$program" > "$run.log"
        echo 1 > "$run.failed"
        return
    fi
    guarded "$(run_mark "$program.$name")" "$run.log" "$run.stopped" LC_ALL="$name" QT_QPA_PLATFORM=offscreen \
        "$root/build/tests/$program" --gtest_filter="$filter" || status=$?
    local passed failed
    passed=$(grep -c '^\[       OK \]' "$run.log")
    failed=$(grep -E '^\[  FAILED  \] [^ ]+(, where .*)? \([0-9]+ ms\)$' "$run.log" | sort -u | wc -l)
    echo "$((SECONDS - start)) s  $program under $name: $passed passed, $failed failed" > "$run.summary"
    [ $status -eq 0 ] && [ "$passed" -gt 0 ] || echo "$status" > "$run.failed"
}
export -f run_one

for run in "${RUNS[@]}"; do
    for name in "${locales[@]}"; do echo "$run $name"; done
done | xargs -P "$(test_jobs)" -L 1 bash -c 'run_one "$0" "$1" "$2" '"'$root' '$logs'"

cat "$logs"/*.summary 2>/dev/null | sort -rn
# A run that left no summary was stopped before it could report.
for run in "${RUNS[@]}"; do
    for name in "${locales[@]}"; do
        mark="$logs/${run%% *}.$name"
        [ -e "$mark.summary" ] || [ -e "$mark.failed" ] || echo "unreported" > "$mark.failed"
    done
done
failed=0
for mark in "$logs"/*.failed; do
    [ -e "$mark" ] || continue
    failed=1
    log="${mark%.failed}.log"
    echo "FAILED: $(basename "$log" .log) (exit status $(cat "$mark"); log: $log)"
    [ -e "${mark%.failed}.stopped" ] && echo "  stopped as hung: $(cat "${mark%.failed}.stopped")"
    grep -E '^\[  FAILED  \] [^ ]+(, where .*)? \([0-9]+ ms\)$' "$log" | sort -u
    grep -q '^\[  FAILED  \]' "$log" || tail -n 20 "$log" | sed 's/^/  /'
done
[ $failed -eq 0 ] && echo "the locale runs passed under ${locales[*]}"
exit $failed
