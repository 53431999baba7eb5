// The retrieval and species look-up clients against a canned service on
// 127.0.0.1: the exact requests they send, what they keep, and how they end
// on an error answer, a web page, a slow server, a cut answer and a stop.

#include <gtest/gtest.h>

#include "foundation/NetWorkAPI.h"
#include "foundation/Transfer.h"
#include "seqio/databases/EntrezQuery.h"
#include "seqio/databases/NetworkSettings.h"
#include "seqio/databases/SpeciesLookup.h"
#include "support/LoopbackServers.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::test {
namespace {

using Strings = std::vector<std::string>;
// Used on both sides of the check: appended to the loopback address to form the setting, and put
// before each expected request, because the server's log holds the path without the host.
const std::string kEutils = "/entrez/eutils/";

// Stands in for the window: each call is kept in a field, so a test can ask afterwards what the
// client told the user.
class RecordingEntrezView : public seqio::EntrezView {
public:
    void showWait(const std::string& text) override { waits.push_back(text); }
    void markTermMissing() override { termMissing = true; }
    void disableRetrieve() override { retrieveDisabled = true; }
    Strings waits;
    bool termMissing = false;
    bool retrieveDisabled = false;
};

// Points the process-wide network settings at a loopback server for the length of one test. The
// settings and the retrieved result are shared by the whole process, so the constructor sets or
// empties them and the destructor puts the settings back; without that, one test's address would
// leak into the next.
class ServiceLoopback : public ::testing::Test {
protected:
    // The old settings are copied in the initialiser list, before the body overwrites them. The
    // log path needs the folder, which is why the folder is declared ahead of the server.
    ServiceLoopback() : server(folder / "requests.log"), saved(seqio::networkSettings()) {
        seqio::networkSettings().eutilsBaseURL = server.base() + kEutils;
        seqio::networkSettings().nuccoreViewerURL = server.base() + "/nuccore/";
        session.options().timeoutSeconds = 60;
        // Emptied so that a test cannot pass on the records an earlier one retrieved.
        seqio::EntrezRetrieved() = {};
    }
    // Runs even when an ASSERT has ended the test body early, so the settings are restored on
    // failure too.
    ~ServiceLoopback() override { seqio::networkSettings() = saved; }

    // Runs a query; the address formed is in `url`.
    bool Query(const seqio::EntrezRequest& request, bool formOnly) {
        // Cleared first, so an address left by an earlier query cannot be taken for this one's.
        url.clear();
        return seqio::RunEntrezQuery(request, formOnly, url, session, view);
    }

    // Members are destroyed in reverse order, so the folder outlives the server that writes its
    // log there.
    TempFolder folder;
    LoopbackEUtilities server;
    seqio::NetworkSettings saved;
    TransferSession session;
    RecordingEntrezView view;
    ScriptedHost ui;
    // Declared after the scripted host it is given, and so destroyed before it.
    UseHost use{ui};
    std::string url;
};

// With `general` true the term is search text and goes through esearch first; with false it is a
// list of identifiers that goes straight to efetch. The limit on hits is left at its default,
// which the search test sees as retmax=100.
seqio::EntrezRequest Request(const std::string& term, bool general, const std::string& docType = "GB",
                             const std::string& db = "nuccore") {
    seqio::EntrezRequest r;
    r.term = term;
    r.generalSearch = general;
    r.docType = docType;
    r.db = db;
    return r;
}

TEST_F(ServiceLoopback, FormURLOfIdentifiersSendsNothing) {
    ASSERT_TRUE(Query(Request("220967873,194473641", false), true));
    EXPECT_EQ(url, server.base() + kEutils + "efetch.fcgi?db=nuccore&id=220967873,194473641&rettype=GB");
    EXPECT_TRUE(server.requests().empty());
    // The range AB100-AB102 is written out as three identifiers and the blank after the comma is
    // dropped. The & and = arrive as %26 and %3D, so typed text cannot add a second db parameter
    // to the address.
    ASSERT_TRUE(Query(Request("AB100-AB102, X&db=protein", false), true));
    EXPECT_EQ(url, server.base() + kEutils + "efetch.fcgi?db=nuccore&id=AB100,AB101,AB102,X%26db%3Dprotein&rettype=GB");
}

TEST_F(ServiceLoopback, SearchThenFetchKeepsTheRecords) {
    ASSERT_TRUE(Query(Request("ZFX AND Homo", true), false));
    // The order matters: the identifiers in the second request come from the answer to the first.
    // Blanks in the term travel as plus signs.
    EXPECT_EQ(server.requests(),
              (Strings{kEutils + "esearch.fcgi?db=nuccore&term=ZFX+AND+Homo&retmax=100",
                       kEutils + "efetch.fcgi?db=nuccore&id=220967873,194473641&rettype=GB"}));
    EXPECT_TRUE(view.retrieveDisabled);
    const seqio::EntrezRetrieval& got = seqio::EntrezRetrieved();
    EXPECT_TRUE(got.bRetrieved);
    EXPECT_FALSE(got.bRetrievedIsFASTA);
    // A search backwards from position 0 can match nowhere but at the start, so this is a test for
    // a prefix.
    EXPECT_EQ(got.sRetrievedText.rfind("LOCUS       AB000001", 0), 0u);
    EXPECT_TRUE(ui.messages.empty());
}

// A named proxy gets the whole address; here the canned service plays the
// proxy, so the request for the unreachable host never leaves this machine.
TEST_F(ServiceLoopback, ANamedProxyCarriesTheRequest) {
    // Names under .invalid are reserved and do not resolve, so an answer can arrive by way of the
    // proxy alone.
    seqio::networkSettings().eutilsBaseURL = "http://eutils.example.invalid/entrez/eutils/";
    session.options().proxy = "127.0.0.1:" + std::to_string(server.port());
    ASSERT_TRUE(Query(Request("AB000001", false), false));
    EXPECT_EQ(server.requests(),
              (Strings{"http://eutils.example.invalid/entrez/eutils/efetch.fcgi?db=nuccore&id=AB000001&rettype=GB"}));
}

TEST_F(ServiceLoopback, FASTAWithAccessionHeadersCountsAsARecord) {
    ASSERT_TRUE(Query(Request("AB000001", false, "fasta"), false));
    EXPECT_TRUE(seqio::EntrezRetrieved().bRetrievedIsFASTA);
    EXPECT_EQ(seqio::EntrezRetrieved().sRetrievedText, ">AB000001.1 Test record\nACGTACGTACGT\n");
}

TEST_F(ServiceLoopback, GeneRecordsBecomeTheSequencesOfTheirRanges) {
    ASSERT_TRUE(Query(Request("7543", false, "FASTA", "gene"), false));
    // Just the last request is pinned: the gene look-up before it supplies the accession and the
    // two ends of the range, which come back as from and to and again in the header of the text
    // kept.
    EXPECT_EQ(server.requests().back(),
              "/nuccore/NC_000023.11?report=fasta&log$=seqview&format=text&from=24148934&to=24216255&strand=true");
    EXPECT_EQ(seqio::EntrezRetrieved().sRetrievedText, ">NC_000023.11:24148934-24216255\nACGUACGU\n");
}

// Each failure leaves a clear message and nothing retrieved.
TEST_F(ServiceLoopback, FailuresSayWhy) {
    // `message` is a part of the text expected in the message box; an empty one marks a case that
    // has to succeed.
    struct Case {
        seqio::EntrezRequest request;
        std::string message;
    };
    // The term picks the canned answer. The searches fail at the esearch step, while "truncated"
    // is sent as an identifier and so fails at efetch.
    const std::vector<Case> cases{
        {Request("error", true), "HTTP status 500"},
        {Request("html", true), "Parse Error line 1, character"},
        {Request("none", true), "No sequence has been retrieved."},
        {Request("truncated", false), "closed before the whole answer arrived"},
        {Request("AB000001", false, "FASTA", "protein"), ""},  // control: a good FASTA answer
        {Request("AB000001", false, "ASN.1"), "Not yet implemented. Let me know if you need it badly."},
    };
    for (const Case& c : cases) {
        // Emptied for each case, or the good control answer would still be there when the case
        // after it is checked.
        seqio::EntrezRetrieved() = {};
        // The messages pile up over the loop, so each case is judged by the growth of the list and
        // not by its size.
        const std::size_t before = ui.messages.size();
        if (!c.message.empty()) ui.answerMessage(MsgResult::OK);
        Query(c.request, false);
        if (c.message.empty()) {
            EXPECT_TRUE(seqio::EntrezRetrieved().bRetrieved);
            continue;
        }
        EXPECT_FALSE(seqio::EntrezRetrieved().bRetrieved) << c.request.term;
        // Fatal on purpose: the next line reads the last message, which must exist and must belong
        // to this case.
        ASSERT_EQ(ui.messages.size(), before + 1) << c.request.term;
        EXPECT_NE(ui.messages.back().text.find(c.message), std::string::npos) << ui.messages.back().text;
    }
}

// The server answers a search for "slow" only a minute on.
TEST_F(ServiceLoopback, AServerThatDoesNotAnswerWithinTheLimitIsGivenUpWithAMessage) {
    // Two seconds against an answer due after a minute: the limit is sure to run out first, and
    // the message has to quote it.
    session.options().timeoutSeconds = 2;
    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(Query(Request("slow", true), false));
    EXPECT_FALSE(seqio::EntrezRetrieved().bRetrieved);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages.back().text.find("did not answer within 2 seconds"), std::string::npos)
        << ui.messages.back().text;
}

// The most hits of a general search is read whole: nothing, a word, trailing
// letters, a fraction or a number past either end is refused naming the box
// and what was typed before anything is sent, never read as its leading
// digits.
TEST_F(ServiceLoopback, BadInputStopsBeforeAnyRequest) {
    EXPECT_FALSE(Query(Request("   ", false), false));
    EXPECT_TRUE(view.termMissing);
    // "0" and "1000000000" lie one step outside the two ends of the range 1 to 999999999; "12abc"
    // and "2.5" would pass as 12 and 2 if reading stopped at the first odd character.
    for (const char* typed : {"lots", "", "12abc", "2.5", "0", "1000000000", "-3"}) {
        seqio::EntrezRequest request = Request("ZFX", true);
        request.dispMax = typed;
        // The refusal is raised as an error and not shown in a box, which is why the list of
        // messages is still empty after the loop.
        const CaughtError refusal = test::Raised([&] { Query(request, false); });
        EXPECT_TRUE(refusal.refusal) << typed;
        EXPECT_EQ(refusal.description, "The box \"Maximum number of sequences\" holds \"" + std::string(typed) +
                                           "\", which is not a whole number from 1 to 999999999.");
    }
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(server.requests().empty());
    // Blanks around a number are no part of it.
    seqio::EntrezRequest request = Request("ZFX AND Homo", true);
    request.dispMax = " 7 ";
    ASSERT_TRUE(Query(request, false));
    ASSERT_FALSE(server.requests().empty());
    // The search is the first of the requests sent, and its retmax shows the 7 without its blanks.
    EXPECT_EQ(server.requests().front(), kEutils + "esearch.fcgi?db=nuccore&term=ZFX+AND+Homo&retmax=7");
}

TEST_F(ServiceLoopback, StopDuringASlowAnswer) {
    // Far longer than the stop takes, so the query cannot end by running out of time and show a
    // message for that.
    session.options().timeoutSeconds = 30;
    int polls = 0;
    // Nine polls answer true and the tenth answers false.
    session.options().keepGoing = [&] { return ++polls < 10; };  // about 0.2 s
    EXPECT_FALSE(Query(Request("slow", true), false));
    EXPECT_TRUE(ui.messages.empty());  // the user stopped it: nothing to tell
    EXPECT_FALSE(seqio::EntrezRetrieved().bRetrieved);
}

TEST_F(ServiceLoopback, ACutDownloadLeavesTheLocalFile) {
    // The file exists before the download, so the checks below can tell an untouched file from one
    // overwritten with half an answer. The name ending in .part must be gone as well.
    WriteWholeFile(folder / "local.gb", "the user's file");
    const TransferResult r = session.download(server.base() + kEutils + "efetch.fcgi?db=nuccore&id=truncated",
                                              folder / "local.gb");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(ReadWholeFile(folder / "local.gb"), "the user's file");
    EXPECT_FALSE(std::filesystem::exists(folder / "local.gb.part"));
}

// Counts the calls instead of drawing, so a test can check that every window shown was unloaded
// and how often the look-up yielded between tries. Progress is passed on to the current host.
class RecordingLookupView : public seqio::SpeciesLookupView {
public:
    void showWindow() override { ++shown; }
    void unloadWindow() override { ++unloaded; }
    void showWait() override { waitShown = true; }
    ProgressSink& progress() override { return host().progress(); }
    void yield() override { ++yields; }
    int shown = 0;
    int unloaded = 0;
    int yields = 0;
    bool waitShown = false;
};

// Works out the contact the client has to send on this machine: login name, @, then the IP
// address, or the host name when the address text reports an error. It is computed because both
// parts differ from one machine to the next.
std::string ExpectedEmail() {
    const std::string hostName = GetLocalHostName();
    std::string address;
    GetHostIP(hostName, address);
    return PercentEncode(GetLoginUserName() + "@" +
                         (address.find("Error") == std::string::npos ? address : hostName));
}

TEST_F(ServiceLoopback, SpeciesOfAnAccessionFile) {
    // Neighbouring repeats fold into one entry and the empty lines at the end are dropped, so the
    // seven lines give HS1, MM2, HS1, XX3. The later HS1 stays, since it does not follow its twin.
    WriteWholeFile(folder / "acc.txt", "HS1\nHS1\nMM2\nHS1\nXX3\n\n\n");
    RecordingLookupView view;
    seqio::SpeciesLookup lookup(view, session);
    Strings names;
    // Starts at a value no count can have, so the 4 below must have been written by the call.
    std::int32_t unique = -1;
    const std::optional<bool> done = lookup.ACCN2SpName(folder / "acc.txt", names, "\n", unique, 3, "99999999");
    // Checked first and fatally, because reading an empty optional is undefined.
    ASSERT_TRUE(done.has_value());
    EXPECT_TRUE(*done);
    EXPECT_EQ(unique, 4);
    EXPECT_EQ(names, (Strings{"Homo sapiens", "Mus musculus", "Homo sapiens", "Unknown"}));
    // One call shows the window twice and must unload it as often.
    EXPECT_EQ(view.shown, 2);
    EXPECT_EQ(view.unloaded, 2);
    const std::string email = ExpectedEmail();
    const Strings requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0], kEutils + "efetch.fcgi?db=nuccore&id=HS1,MM2,HS1,XX3&rettype=brief&retmode=text&email=" + email);
    // The identifiers of the link request are left open; its start and its end are checked.
    EXPECT_EQ(requests[1].rfind(kEutils + "elink.fcgi?dbfrom=nuccore&id=", 0), 0u);
    // The TaxIDs of the name request that follows stand in text order, so 10090 comes before 9606
    // because '1' sorts before '9'.
    EXPECT_NE(requests[1].find("&db=taxonomy&email=" + email), std::string::npos);
    // One name request, each TaxID once, the placeholder left out.
    EXPECT_EQ(requests[2], kEutils + "efetch.fcgi?db=taxonomy&id=10090,9606&report=brief&mode=text&email=" + email);

    // A file of one accession (no line break) holds one entry.
    WriteWholeFile(folder / "one.txt", "MM4");
    // An empty optional counts as a failure here. `names` still holds the four entries of the
    // first call, so the check below also shows that they are replaced and not added to.
    ASSERT_TRUE(lookup.ACCN2SpName(folder / "one.txt", names, "\n", unique, 3, "99999999").value_or(false));
    EXPECT_EQ(unique, 1);
    EXPECT_EQ(names, (Strings{"Mus musculus"}));
}

TEST_F(ServiceLoopback, RetriesAnUnavailableAnswer) {
    RecordingLookupView view;
    seqio::SpeciesLookup lookup(view, session);
    Strings ids;
    // The call returns true although the batch was refused: both entries then hold the placeholder
    // passed as the last argument.
    ASSERT_TRUE(lookup.ACCN2TaxID({"FLAKY1", "HS2"}, 2, ids, 1, "99999999"));
    EXPECT_EQ(ids, (Strings{"99999999", "99999999"}));  // one try only
    ASSERT_TRUE(lookup.ACCN2TaxID({"FLAKY1", "HS2"}, 2, ids, 0, "0"));
    EXPECT_EQ(ids[1], "9606");  // the second request of the same address is answered
    EXPECT_EQ(view.yields, 0);

    // With room for a second try the refused batch is asked again, once.
    ASSERT_TRUE(lookup.ACCN2TaxID({"FLAKY1", "MM3"}, 2, ids, 3, "0"));
    // The pair FLAKY1, MM3 forms a new address, so its first request is refused again; the single
    // yield falls between the two tries.
    EXPECT_EQ(ids[1], "10090");
    EXPECT_EQ(view.yields, 1);
}

TEST_F(ServiceLoopback, TaxIDStageAloneSendsAnEmptyContact) {
    RecordingLookupView view;
    seqio::SpeciesLookup lookup(view, session);
    Strings names(4);
    // The placeholder is answered with "Unknown" and is not sent, and the repeated 9606 is asked
    // for once yet fills both of its places.
    ASSERT_TRUE(lookup.TaxID2SpName({"9606", "10090", "9606", "99999999"}, 4, names, 1, "99999999"));
    EXPECT_EQ(names, (Strings{"Homo sapiens", "Mus musculus", "Homo sapiens", "Unknown"}));
    EXPECT_EQ(server.requests(),
              (Strings{kEutils + "efetch.fcgi?db=taxonomy&id=10090,9606&report=brief&mode=text&email="}));
}

TEST_F(ServiceLoopback, AShortAnswerGoesToTheErrorBox) {
    RecordingLookupView view;
    seqio::SpeciesLookup lookup(view, session);
    Strings names(3);
    // Queued for the one error box that the short answer brings up; the look-up then returns false
    // instead of pairing names with the wrong ids.
    ui.answerMessage(MsgResult::Abort);
    // One name per id is due; this service answers two lines for three ids.
    seqio::networkSettings().eutilsBaseURL = server.base() + "/short/";
    EXPECT_FALSE(lookup.TaxID2SpName({"1", "2", "3"}, 3, names, 1, "0"));
    ASSERT_EQ(ui.messages.size(), 1u);
}

}  // namespace
}  // namespace korvi::test
