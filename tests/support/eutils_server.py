#!/usr/bin/python3
"""Canned answers of the sequence-retrieval service on 127.0.0.1 for the tests.

Usage: eutils_server.py PORT LOGFILE. Every request's path (with its query)
is appended to LOGFILE before it is answered. The answers depend on the
request: a search term "slow" waits a minute, longer than any test waits
for it, "html" gets a web page,
"error" gets status 500, "none" finds nothing; an id "truncated" gets half
of the answer its length promised; an accession "FLAKY1" is "unavailable" at
its first request; paths under /short/ get one line whatever they ask.
"""
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PORT = int(sys.argv[1])
LOG = sys.argv[2]
LOCK = threading.Lock()
SEEN = {}

ESEARCH = """<?xml version="1.0" encoding="UTF-8" ?>
<!DOCTYPE eSearchResult PUBLIC "-//NLM//DTD esearch 20060628//EN" "https://eutils.ncbi.nlm.nih.gov/eutils/dtd/20060628/esearch.dtd">
<eSearchResult><Count>2</Count><RetMax>2</RetMax><RetStart>0</RetStart><IdList>
<Id>220967873</Id>
<Id>194473641</Id>
</IdList><TranslationSet/><QueryTranslation>ZFX[All Fields]</QueryTranslation></eSearchResult>
"""
ESEARCH_NONE = """<?xml version="1.0" encoding="UTF-8" ?>
<!DOCTYPE eSearchResult PUBLIC "-//NLM//DTD esearch 20060628//EN" "https://eutils.ncbi.nlm.nih.gov/eutils/dtd/20060628/esearch.dtd">
<eSearchResult><Count>0</Count><RetMax>0</RetMax><RetStart>0</RetStart><IdList/><TranslationSet/><QueryTranslation/></eSearchResult>
"""
HTML = "<!DOCTYPE html><html><head><meta charset=utf-8><title>Down</title></head><body><p>Back soon<br></body></html>"
GENBANK = """LOCUS       AB000001                  12 bp    DNA     linear   PRI 01-JAN-2020
DEFINITION  Test record.
ORIGIN
        1 acgtacgtac gt
//
"""
FASTA = ">AB000001.1 Test record\nACGTACGTACGT\n"
GENE = """1. ZFX
Official Symbol: ZFX and Name: zinc finger protein X-linked [Homo sapiens (human)]
Annotation:  Chromosome X NC_000023.11 (24148934..24216255)
ID: 7543
"""
TAXA = {"HS": ("9606", "Homo sapiens"), "MM": ("10090", "Mus musculus")}
NAMES = {taxid: name for taxid, name in TAXA.values()}


GIS = {}
ACCESSION_OF = {}


def gi_of(accession):
    with LOCK:
        if accession not in GIS:
            GIS[accession] = str(5000 + len(GIS))
            ACCESSION_OF[GIS[accession]] = accession
        return GIS[accession]


def taxid_of_gi(gi):
    taxon = TAXA.get(ACCESSION_OF.get(gi, "")[:2])
    return taxon[0] if taxon else None


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, text, status=200, kind="text/plain"):
        body = text.encode()
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        with LOCK:
            with open(LOG, "a") as log:
                log.write(self.path + "\n")
            SEEN[self.path] = SEEN.get(self.path, 0) + 1
            times = SEEN[self.path]
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        ids = ",".join(query.get("id", [])).split(",") if "id" in query else []
        if url.path.startswith("/short/"):
            return self.answer("Homo sapiens\n")
        if url.path.endswith("/esearch.fcgi"):
            term = query.get("term", [""])[0]
            if term == "slow":
                time.sleep(60)
                return self.answer(ESEARCH, kind="text/xml")
            if term == "html":
                return self.answer(HTML, kind="text/html")
            if term == "error":
                return self.answer("Error: the search failed", status=500)
            if term == "none":
                return self.answer(ESEARCH_NONE, kind="text/xml")
            return self.answer(ESEARCH, kind="text/xml")
        if url.path.endswith("/efetch.fcgi"):
            db = query.get("db", [""])[0]
            if "truncated" in ids:
                self.send_response(200)
                self.send_header("Content-Length", "1000")
                self.end_headers()
                self.wfile.write(b"LOCUS  partial")
                self.wfile.flush()
                return
            if db == "taxonomy":
                return self.answer("".join(NAMES.get(i, "Error: no such id " + i) + "\n" for i in ids))
            if query.get("rettype", [""])[0] == "brief":
                if "FLAKY1" in ids and times == 1:
                    return self.answer("Service unavailable")
                return self.answer("".join("%s Test sequence [gi:%s]\n" % (a, gi_of(a)) for a in ids))
            if db == "gene":
                return self.answer(GENE)
            if query.get("rettype", [""])[0].upper() == "FASTA":
                return self.answer(FASTA)
            return self.answer(GENBANK)
        if url.path.endswith("/elink.fcgi"):
            sets = []
            for gi in ids:
                taxid = taxid_of_gi(gi)
                link = ("<LinkSetDb><DbTo>taxonomy</DbTo><LinkName>nuccore_taxonomy</LinkName>"
                        "<Link><Id>%s</Id></Link></LinkSetDb>" % taxid) if taxid else ""
                sets.append("<LinkSet><DbFrom>nuccore</DbFrom><IdList><Id>%s</Id></IdList>%s</LinkSet>" % (gi, link))
            return self.answer("<?xml version=\"1.0\"?>\n<eLinkResult>%s</eLinkResult>\n" % "".join(sets),
                               kind="text/xml")
        if url.path.startswith("/nuccore/"):
            accession = url.path[len("/nuccore/"):]
            return self.answer(">%s:%s-%s\nACGUACGU\n" % (accession, query["from"][0], query["to"][0]))
        return self.answer("Error: unknown request", status=404)


ThreadingHTTPServer(("127.0.0.1", PORT), Handler).serve_forever()
